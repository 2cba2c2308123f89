// An item's font and text colour in the profile: "<item>Font" and "<item>FontFace".
#pragma once

#include "platform/WinTypes.h"

class CFontProfile {
public:
    virtual ~CFontProfile() = default;

    // 1 when a font was read; 0 when the "Font" value is present but empty (outputs untouched).
    int ReadFont(const QString& strSection, const QString& strItem, LOGFONT* pLogFont,
                 COLORREF* pColor);
    // Writes both keys; 1 on success, 0 when the profile could not be written.
    int WriteFont(const QString& strSection, const QString& strItem, const LOGFONT* pLogFont,
                  const COLORREF* pColor);

    // The text form of the font numbers: fourteen decimal numbers separated by single blanks.
    static QString FormatFont(const LOGFONT& lf, COLORREF color);
    // Fills the fields in order as far as the numbers go; returns how many were read.
    static int ParseFont(const QString& strText, LOGFONT* pLogFont, COLORREF* pColor);
};
