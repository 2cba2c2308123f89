// Fonts and pens of the device context.
#pragma once

#include "wintypes/WinTypes.h"

class CFont {
public:
    // Keeps a copy of the LOGFONT; the font is realised when it is drawn with.
    bool CreateFontIndirect(const LOGFONT* pLogFont);
    void DeleteObject() { m_bCreated = false; }
    bool IsCreated() const { return m_bCreated; }
    const LOGFONT& GetLogFont() const { return m_lf; }

private:
    LOGFONT m_lf;
    bool m_bCreated = false;
};

class CPen {
public:
    CPen() = default;
    CPen(int nStyle, int nWidth, COLORREF color) { CreatePen(nStyle, nWidth, color); }
    // Width in logical units, 0 for one device pixel. False (nothing created) for a style other
    // than PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT or PS_DASHDOTDOT.
    bool CreatePen(int nStyle, int nWidth, COLORREF color);
    void DeleteObject() { m_bCreated = false; }
    bool IsCreated() const { return m_bCreated; }
    int GetStyle() const { return m_nStyle; }
    int GetWidth() const { return m_nWidth; }
    COLORREF GetColor() const { return m_color; }

private:
    int m_nStyle = PS_SOLID;
    int m_nWidth = 0;
    COLORREF m_color = 0;
    bool m_bCreated = false;
};
