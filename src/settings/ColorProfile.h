// A colour in the profile: a COLORREF as signed decimal text.
#pragma once

#include "wintypes/WinTypes.h"

class CProfileStore;

class CColorProfile {
public:
    virtual ~CColorProfile() = default;

    // Stores the colour read, or RGB(red, green, blue) when the key is absent; returns 1.
    int ReadColor(const QString& strSection, const QString& strKey, COLORREF* pColor, BYTE red,
                  BYTE green, BYTE blue);
    // The colour stored in another store than the program's, or the one strDefault writes.
    static COLORREF ReadColor(CProfileStore& profile, const QString& strSection,
                              const QString& strKey, const QString& strDefault);
    // 1 on success, 0 when the profile could not be written.
    int WriteColor(const QString& strSection, const QString& strKey, const COLORREF* pColor);

    // strtoul(text, NULL, 0) as with a 32-bit unsigned long: a number too large for it gives
    // 0xFFFFFFFF, a minus sign negates modulo 2^32, no digits give 0.
    static COLORREF ParseColor(const QString& strText);
    static QString FormatColor(COLORREF color);
};
