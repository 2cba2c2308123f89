/*
 * Converts colours between COLORREF and the number text kept in the profile. Both ReadColor
 * overloads hand their default to the store as text, so a stored value and a default go through
 * the same ParseColor; WriteColor stores what FormatColor writes.
 */
#include "ColorProfile.h"

#include "ProfileStore.h"

namespace {

inline bool IsCSpace(char16_t c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

int DigitValue(char16_t c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    // Above every base in use, so any other character ends the number.
    return 99;
}

} // namespace

COLORREF CColorProfile::ParseColor(const QString& strText) {
    // strtoul(text, NULL, 0) with the 32-bit unsigned long the colour form was made for: a number
    // too large saturates at 0xFFFFFFFF instead of depending on the width of long here.
    const char16_t* p = reinterpret_cast<const char16_t*>(strText.constData());
    const qsizetype n = strText.size();
    qsizetype i = 0;
    while (i < n && IsCSpace(p[i]))
        ++i;
    bool bNegative = false;
    if (i < n && (p[i] == '+' || p[i] == '-')) {
        bNegative = p[i] == '-';
        ++i;
    }
    int nBase = 10;
    if (i < n && p[i] == '0') {
        nBase = 8;
        // The prefix counts only with a hex digit behind it. Otherwise the base stays 8, and "0xg"
        // reads the 0, stops at the x and gives 0.
        if (i + 2 < n && (p[i + 1] == 'x' || p[i + 1] == 'X') && DigitValue(p[i + 2]) < 16) {
            nBase = 16;
            i += 2;
        }
    }
    quint64 nValue = 0;
    bool bOverflow = false;
    for (; i < n && DigitValue(p[i]) < nBase; ++i) {
        nValue = nValue * quint64(nBase) + quint64(DigitValue(p[i]));
        if (nValue > 0xFFFFFFFFull) {
            bOverflow = true;
            nValue = 0xFFFFFFFFull; // keeps the product bounded; the rest is read and dropped
        }
    }
    // Overflow is settled before the sign, so a number too large gives this value with a minus as
    // well.
    if (bOverflow)
        return 0xFFFFFFFFu;
    const quint32 nLow = quint32(nValue);
    return bNegative ? 0u - nLow : nLow;
}

QString CColorProfile::FormatColor(COLORREF color) {
    // Signed, so values from 0x80000000 up come out negative: 0xFFFFFFFF is written as "-1", which
    // ParseColor reads as 1 and negates back to 0xFFFFFFFF.
    return QString::number(qint32(color));
}

int CColorProfile::ReadColor(const QString& strSection, const QString& strKey, COLORREF* pColor,
                             BYTE red, BYTE green, BYTE blue) {
    const QString strText =
        GetAppProfile().GetProfileString(strSection, strKey, FormatColor(RGB(red, green, blue)));
    *pColor = ParseColor(strText);
    return 1;
}

COLORREF CColorProfile::ReadColor(CProfileStore& profile, const QString& strSection,
                                  const QString& strKey, const QString& strDefault) {
    return ParseColor(profile.GetProfileString(strSection, strKey, strDefault));
}

int CColorProfile::WriteColor(const QString& strSection, const QString& strKey,
                              const COLORREF* pColor) {
    return GetAppProfile().WriteProfileString(strSection, strKey, FormatColor(*pColor)) ? 1 : 0;
}
