// The device context: the state and the drawing calls that the view draws with, in logical
// units. Back ends turn the calls into pixels (CPainterDC) or records (CTraceDC).
#pragma once

#include "gdi/Gdi.h"
#include "gdi/ModuleGrid.h"
#include "wintypes/WinTypes.h"

#include <memory>

class CPicture;

class CDC {
public:
    CDC();
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    int SetMapMode(int nMapMode);
    int GetMapMode() const { return m_nMapMode; }
    int SetBkMode(int nBkMode);
    int GetBkMode() const { return m_nBkMode; }
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_bkColor; }
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }

    // Selecting returns the object that was selected before, the stock font or pen included, so
    // that it can be selected back. Selecting nullptr or an object not created selects nothing
    // and returns nullptr.
    CFont* SelectObject(CFont* pFont);
    CPen* SelectObject(CPen* pPen);
    CFont* GetCurrentFont() const { return m_pFont; }
    CPen* GetCurrentPen() const { return m_pPen; }
    bool IsStockFont(const CFont* pFont) const { return pFont == &m_fontStock; }
    // The font a DC starts with: 10 pt IPAGothic, the same on every device. Its height is in
    // MM_LOENGLISH units whatever the mapping mode; other fonts are in the current logical units.
    static const LOGFONT& StockLogFont();

    // Logical origin: which logical point sits at the device origin (scrolling moves it).
    CPoint SetWindowOrg(int x, int y);
    CPoint GetWindowOrg() const { return m_ptWindowOrg; }

    // Top-left of the text cell at (x, y), one line, no alignment or spacing.
    bool TextOut(int x, int y, const QString& str);
    // Moves the current position; LineTo draws from it to (x, y) and moves it there.
    CPoint MoveTo(int x, int y);
    bool LineTo(int x, int y);
    // A picture stretched over rcBox, shown only inside rcClip; both in logical units, left to
    // right and top to bottom as the mapping mode runs. Nothing for a null picture.
    bool DrawPicture(const CRect& rcBox, const CRect& rcClip,
                     const std::shared_ptr<const CPicture>& pPicture);
    CPoint GetCurrentPosition() const { return m_ptCurrent; }
    // The grid's nSize × nSize square with its top-left corner at (x, y): light behind it, the
    // dark modules as exact squares (on a pixel device, whole pixels each, the grid centred).
    bool DrawModules(int x, int y, int nSize, const CModuleGrid& grid);

    // Width and height of a text in the current font, in logical units; the same on every device.
    CSize GetTextExtent(const QString& str) const;

    bool IsPrinting() const { return m_bPrinting; }
    void SetPrinting(bool bPrinting) { m_bPrinting = bPrinting; }

    // The part of the surface that can show anything, in logical units, normalised (left <=
    // right, bottom <= top in MM_LOENGLISH). Drawing outside it may be skipped by the caller.
    virtual CRect GetClipBox() const = 0;

    // Page brackets of a paged device; page numbers count from 1.
    virtual bool StartPage(int nPage);
    virtual bool EndPage(int nPage);

    // Logical units per inch along x and y in the current mapping mode (MM_LOENGLISH: 100).
    // In MM_TEXT one unit is one device pixel.
    double LogicalPerInch() const;

protected:
    virtual void OnTextOut(int x, int y, const QString& str) = 0;
    virtual void OnLine(int x1, int y1, int x2, int y2) = 0;
    virtual void OnPicture(const CRect& rcBox, const CRect& rcClip,
                           const std::shared_ptr<const CPicture>& pPicture) = 0;
    virtual void OnModules(int x, int y, int nSize, const CModuleGrid& grid) = 0;
    // Resolution of the device in pixels per inch; the trace answers 100.
    virtual double DeviceDpiX() const = 0;
    virtual double DeviceDpiY() const = 0;

    // The selected font with its sizes in the current logical units.
    LOGFONT CurrentLogFont() const;
    // Device pixels per logical unit in the current mapping mode.
    double PixelsPerUnitX() const;
    double PixelsPerUnitY() const;

private:
    int m_nMapMode = MM_TEXT;
    int m_nBkMode = OPAQUE;
    COLORREF m_bkColor = RGB(255, 255, 255);
    COLORREF m_textColor = RGB(0, 0, 0);
    CFont m_fontStock;
    CPen m_penStock;
    CFont* m_pFont = nullptr;
    CPen* m_pPen = nullptr;
    CPoint m_ptCurrent;
    CPoint m_ptWindowOrg;
    bool m_bPrinting = false;
};
