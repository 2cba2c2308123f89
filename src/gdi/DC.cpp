/*
 * Keeps a device context's drawing state and hands the drawing calls to the virtual On… hooks of a
 * back end. The state setters return the previous value, so a caller can change something and put
 * it back. Coordinates reach the hooks in logical units as given: mapping mode and window origin
 * are only stored here, and a back end can ask PixelsPerUnitX and PixelsPerUnitY for the scale.
 * Text is measured through CurrentLogFont, which settles the font size for the mapping mode.
 */
#include "gdi/DC.h"

#include "gdi/FontMapper.h"

#include <cmath>

namespace {

LOGFONT MakeStockLogFont() {
    LOGFONT lf;
    // 10 pt = 13.9 hundredths of an inch of em height.
    lf.lfHeight = -14;
    lf.lfWeight = 400;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    lf.lfFaceName = QStringLiteral("IPAGothic");
    return lf;
}

int ScaleLength(int nValue, double dScale) {
    // Clamped to the 16-bit range because CurrentLogFont narrows the result to std::int16_t. At 96
    // dpi the stock height becomes -14 * 0.96 = -13.44, rounded to -13.
    const double d = std::round(nValue * dScale);
    return int(qBound(-32768.0, d, 32767.0));
}

} // namespace

CDC::CDC() {
    m_fontStock.CreateFontIndirect(&StockLogFont());
    m_penStock.CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
    m_pFont = &m_fontStock;
    m_pPen = &m_penStock;
}

CDC::~CDC() = default;

const LOGFONT& CDC::StockLogFont() {
    static const LOGFONT s_lf = MakeStockLogFont();
    return s_lf;
}

int CDC::SetMapMode(int nMapMode) {
    if (nMapMode != MM_TEXT && nMapMode != MM_LOENGLISH)
        return 0;
    const int nOld = m_nMapMode;
    m_nMapMode = nMapMode;
    return nOld;
}

int CDC::SetBkMode(int nBkMode) {
    if (nBkMode != TRANSPARENT && nBkMode != OPAQUE)
        return 0;
    const int nOld = m_nBkMode;
    m_nBkMode = nBkMode;
    return nOld;
}

COLORREF CDC::SetBkColor(COLORREF color) {
    const COLORREF old = m_bkColor;
    m_bkColor = color;
    return old;
}

COLORREF CDC::SetTextColor(COLORREF color) {
    const COLORREF old = m_textColor;
    m_textColor = color;
    return old;
}

CFont* CDC::SelectObject(CFont* pFont) {
    // Only the pointer is kept, so a font must outlive its selection: CurrentLogFont reads through
    // it at each measurement.
    if (!pFont || !pFont->IsCreated())
        return nullptr;
    CFont* pOld = m_pFont;
    m_pFont = pFont;
    return pOld;
}

CPen* CDC::SelectObject(CPen* pPen) {
    if (!pPen || !pPen->IsCreated())
        return nullptr;
    CPen* pOld = m_pPen;
    m_pPen = pPen;
    return pOld;
}

CPoint CDC::SetWindowOrg(int x, int y) {
    const CPoint old = m_ptWindowOrg;
    m_ptWindowOrg = {x, y};
    return old;
}

bool CDC::TextOut(int x, int y, const QString& str) {
    OnTextOut(x, y, str);
    return true;
}

CPoint CDC::MoveTo(int x, int y) {
    const CPoint old = m_ptCurrent;
    m_ptCurrent = {x, y};
    return old;
}

bool CDC::LineTo(int x, int y) {
    OnLine(m_ptCurrent.x, m_ptCurrent.y, x, y);
    m_ptCurrent = {x, y};
    return true;
}

bool CDC::DrawPicture(const CRect& rcBox, const CRect& rcClip,
                      const std::shared_ptr<const CPicture>& pPicture) {
    if (!pPicture)
        return false;
    OnPicture(rcBox, rcClip, pPicture);
    return true;
}

bool CDC::DrawModules(int x, int y, int nSize, const CModuleGrid& grid) {
    // The cells must fill the whole square, so 21 modules a side need 441. Both factors are
    // widened first, as an int product could overflow.
    if (nSize <= 0 || grid.nModules <= 0 ||
        grid.cells.size() != size_t(grid.nModules) * size_t(grid.nModules))
        return false;
    OnModules(x, y, nSize, grid);
    return true;
}

CSize CDC::GetTextExtent(const QString& str) const {
    const QSizeF size = FontMapper::MeasureText(CurrentLogFont(), str);
    return {int(std::lround(size.width())), int(std::lround(size.height()))};
}

bool CDC::StartPage(int) {
    return true;
}

bool CDC::EndPage(int) {
    return true;
}

double CDC::LogicalPerInch() const {
    return m_nMapMode == MM_LOENGLISH ? 100.0 : DeviceDpiX();
}

double CDC::PixelsPerUnitX() const {
    // A MM_LOENGLISH unit is a hundredth of an inch, so at 300 dpi it covers 3 pixels.
    return m_nMapMode == MM_LOENGLISH ? DeviceDpiX() / 100.0 : 1.0;
}

double CDC::PixelsPerUnitY() const {
    return m_nMapMode == MM_LOENGLISH ? DeviceDpiY() / 100.0 : 1.0;
}

LOGFONT CDC::CurrentLogFont() const {
    LOGFONT lf = m_pFont->GetLogFont();
    // The stock font is recognised by its address; another font created from StockLogFont() keeps
    // its numbers as they are.
    if (m_pFont == &m_fontStock && m_nMapMode != MM_LOENGLISH) {
        // The stock font keeps its physical size in every mapping mode.
        lf.lfHeight = std::int16_t(ScaleLength(lf.lfHeight, DeviceDpiY() / 100.0));
        lf.lfWidth = std::int16_t(ScaleLength(lf.lfWidth, DeviceDpiX() / 100.0));
    }
    return lf;
}
