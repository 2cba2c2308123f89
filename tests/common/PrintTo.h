// How test failures show Qt strings and the Windows value types: as text, not as bytes of an
// object. Included into every test source by the build.
#pragma once

#include "wintypes/WinTypes.h"

#include <QByteArray>
#include <QString>
#include <ostream>

// Long strings are cut.
inline void PrintTo(const QString& str, std::ostream* pOs) {
    *pOs << '"' << str.left(300).toStdString() << (str.size() > 300 ? "\"..." : "\"") << " ("
         << str.size() << " chars)";
}

// Printable ASCII goes out as it is. Other bytes, and the quote and backslash themselves, become
// \x and two hex digits, so escaped bytes can't be mistaken for text: a line feed prints as \x0a,
// a quote as \x22.
inline void PrintTo(const QByteArray& bytes, std::ostream* pOs) {
    *pOs << '"';
    // Cuts the text at 300 bytes; the size printed at the end is still the full one.
    for (char c : bytes.left(300)) {
        // Where char is signed, 0x85 would be negative, and u >> 4 would then index before the hex
        // table.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && u != '\\' && u != '"') {
            *pOs << c;
        } else {
            // High half first: 0x85 gives 8, then 5.
            const char* pszHex = "0123456789abcdef";
            *pOs << "\\x" << pszHex[u >> 4] << pszHex[u & 15];
        }
    }
    *pOs << (bytes.size() > 300 ? "\"..." : "\"") << " (" << bytes.size() << " bytes)";
}

inline void PrintTo(const CPoint& pt, std::ostream* pOs) {
    *pOs << "(" << pt.x << ", " << pt.y << ")";
}

inline void PrintTo(const CSize& size, std::ostream* pOs) {
    *pOs << size.cx << " x " << size.cy;
}

inline void PrintTo(const CRect& rc, std::ostream* pOs) {
    *pOs << "{left " << rc.left << ", top " << rc.top << ", right " << rc.right << ", bottom "
         << rc.bottom << "}";
}

// The int() casts print small fields as numbers even if their type is a character type.
inline void PrintTo(const LOGFONT& lf, std::ostream* pOs) {
    *pOs << "{height " << lf.lfHeight << ", width " << lf.lfWidth << ", escapement "
         << lf.lfEscapement << ", orientation " << lf.lfOrientation << ", weight " << lf.lfWeight
         << ", italic " << int(lf.lfItalic) << ", underline " << int(lf.lfUnderline)
         << ", strikeout " << int(lf.lfStrikeOut) << ", charset " << int(lf.lfCharSet) << ", out "
         << int(lf.lfOutPrecision) << ", clip " << int(lf.lfClipPrecision) << ", quality "
         << int(lf.lfQuality) << ", pitch " << int(lf.lfPitchAndFamily) << ", face \""
         << lf.lfFaceName.toStdString() << "\"}";
}
