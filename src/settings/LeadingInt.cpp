#include "LeadingInt.h"

namespace {

// Works on any sequence of code units: only ASCII blanks, signs and digits take part.
template <typename Unit> int LeadingInt(const Unit* p, qsizetype n) {
    qsizetype i = 0;
    while (i < n && (p[i] == Unit(' ') || p[i] == Unit('\t')))
        ++i;
    bool bNegative = false;
    if (i < n && (p[i] == Unit('+') || p[i] == Unit('-'))) {
        bNegative = p[i] == Unit('-');
        ++i;
    }
    // Stop accumulating once past the 16-bit range; the rest of the digits cannot bring it back.
    int nMagnitude = 0;
    for (; i < n && p[i] >= Unit('0') && p[i] <= Unit('9'); ++i) {
        if (nMagnitude <= 32768)
            nMagnitude = nMagnitude * 10 + int(p[i] - Unit('0'));
    }
    if (bNegative)
        return nMagnitude >= 32768 ? -32768 : -nMagnitude;
    return nMagnitude > 32767 ? 32767 : nMagnitude;
}

} // namespace

int LeadingDecimalInt(const QString& str) {
    return LeadingInt(reinterpret_cast<const char16_t*>(str.constData()), str.size());
}

int LeadingDecimalInt(const QByteArray& bytes) {
    return LeadingInt(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size());
}
