// An item's font and text colour in the profile: "<item>Font" and "<item>FontFace".
#pragma once

#include "wintypes/WinTypes.h"

class CProfileStore;

class CFontProfile {
public:
    virtual ~CFontProfile() = default;

    // 1 when a font was read; 0 when the "Font" value is present but empty (outputs untouched).
    // The face name is cut to LF_FACESIZE_BYTES bytes of CP932 at a character boundary.
    int ReadFont(const QString& strSection, const QString& strItem, LOGFONT* pLogFont,
                 COLORREF* pColor);
    // The same from another store than the program's.
    static int ReadFont(CProfileStore& profile, const QString& strSection, const QString& strItem,
                        LOGFONT* pLogFont, COLORREF* pColor);
    // Writes both keys; 1 on success, 0 when the profile could not be written.
    int WriteFont(const QString& strSection, const QString& strItem, const LOGFONT* pLogFont,
                  const COLORREF* pColor);

    // The text form of the font numbers: fourteen decimal numbers separated by single blanks.
    static QString FormatFont(const LOGFONT& lf, COLORREF color);
    // Reads the numbers as scanf("%d ... %ld") does and fills the fields in order as far as they
    // go; the rest keep their values. Each field takes the low bits of its number (300 in a byte
    // field is 44, -1 as the colour is 0xFFFFFFFF). Returns how many numbers were read.
    static int ParseFont(const QString& strText, LOGFONT* pLogFont, COLORREF* pColor);
};
