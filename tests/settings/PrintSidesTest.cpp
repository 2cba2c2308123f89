/*
 * Checks that a choice of print sides and its text key convert into each other, and that text
 * which is no key is refused without touching the caller's value.
 */
#include "settings/PrintSides.h"

#include <gtest/gtest.h>

TEST(PrintSidesTest, EveryChoiceReadsBackFromItsKey) {
    const struct {
        const char* pszKey;
        CPrintSides sides;
    } cases[] = {
        {"front", {ESides::Front, EFlip::LongEdge}},
        {"back", {ESides::Back, EFlip::LongEdge}},
        {"back-short", {ESides::Back, EFlip::ShortEdge}},
        {"duplex-long", {ESides::Duplex, EFlip::LongEdge}},
        {"duplex-short", {ESides::Duplex, EFlip::ShortEdge}},
        {"manual-long", {ESides::Manual, EFlip::LongEdge}},
        {"manual-short", {ESides::Manual, EFlip::ShortEdge}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszKey);
        CPrintSides parsed{ESides::Duplex, EFlip::ShortEdge};
        // The start value must differ from the expected one, or a parse that sets nothing would
        // pass. Only "duplex-short" equals it and needs another start.
        if (c.sides == parsed)
            parsed = {};
        ASSERT_TRUE(ParsePrintSides(QString::fromLatin1(c.pszKey), &parsed));
        EXPECT_EQ(parsed, c.sides);
        EXPECT_EQ(PrintSidesKey(c.sides), QString::fromLatin1(c.pszKey));
    }
    // Front has no flip in its key, so ShortEdge is lost here and "front" reads back as LongEdge.
    EXPECT_EQ(PrintSidesKey({ESides::Front, EFlip::ShortEdge}), QStringLiteral("front"));
}

TEST(PrintSidesTest, UnknownTextLeavesTheChoiceAlone) {
    // Keys match exactly: neither case nor a trailing blank is forgiven.
    for (const char* psz : {"", "Front", "duplex", "両面", "front "}) {
        CPrintSides sides{ESides::Manual, EFlip::ShortEdge};
        EXPECT_FALSE(ParsePrintSides(QString::fromUtf8(psz), &sides)) << psz;
        EXPECT_EQ(sides, (CPrintSides{ESides::Manual, EFlip::ShortEdge}));
    }
}
