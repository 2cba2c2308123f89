/*
 * Creating a font or pen only records its parameters and marks it created; a refused call returns
 * false and leaves the earlier values and state unchanged.
 */
#include "gdi/Gdi.h"

bool CFont::CreateFontIndirect(const LOGFONT* pLogFont) {
    if (!pLogFont)
        return false;
    m_lf = *pLogFont;
    m_bCreated = true;
    return true;
}

bool CPen::CreatePen(int nStyle, int nWidth, COLORREF color) {
    switch (nStyle) {
    case PS_SOLID:
    case PS_DASH:
    case PS_DOT:
    case PS_DASHDOT:
    case PS_DASHDOTDOT:
        break;
    default:
        return false;
    }
    m_nStyle = nStyle;
    m_nWidth = nWidth;
    m_color = color;
    m_bCreated = true;
    return true;
}
