/*
 * Translates between a job's sides and flip and their text key through one table, read one way by
 * PrintSidesKey and the other by ParsePrintSides, so a row added there serves both.
 */
#include "settings/PrintSides.h"

#include <array>

namespace {
struct CSidesName {
    const char* pszKey;
    CPrintSides sides;
};
constexpr std::array<CSidesName, 7> kNames{{
    {"front", {ESides::Front, EFlip::LongEdge}},
    {"back", {ESides::Back, EFlip::LongEdge}},
    {"back-short", {ESides::Back, EFlip::ShortEdge}},
    {"duplex-long", {ESides::Duplex, EFlip::LongEdge}},
    {"duplex-short", {ESides::Duplex, EFlip::ShortEdge}},
    {"manual-long", {ESides::Manual, EFlip::LongEdge}},
    {"manual-short", {ESides::Manual, EFlip::ShortEdge}},
}};
} // namespace

QString PrintSidesKey(const CPrintSides& sides) {
    // A front-only job reads the same whichever edge was chosen.
    if (sides.eSides == ESides::Front)
        return QStringLiteral("front");
    // Front is dealt with by now, and the table pairs each other side with both edges: Back with
    // ShortEdge gives "back-short".
    for (const CSidesName& name : kNames)
        if (name.sides == sides)
            return QString::fromLatin1(name.pszKey);
    return QStringLiteral("front");
}

bool ParsePrintSides(const QString& strKey, CPrintSides* pSides) {
    for (const CSidesName& name : kNames) {
        // The whole text must match, case included: "Duplex-long" is refused.
        if (strKey == QLatin1String(name.pszKey)) {
            *pSides = name.sides;
            return true;
        }
    }
    return false;
}
