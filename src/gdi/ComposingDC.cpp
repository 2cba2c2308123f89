/*
 * Records drawing instead of painting it. StartPage begins an empty page, each drawing hook
 * appends one call holding a snapshot of the current state, and EndPage moves the page into the
 * channel.
 */
#include "gdi/ComposingDC.h"

bool CComposingDC::StartPage(int nPage) {
    m_page = CComposedPage{nPage, {}};
    return !m_pChannel->Failed();
}

bool CComposingDC::EndPage(int) {
    // After the move the contents of m_page are not to be relied on; StartPage builds it afresh.
    return m_pChannel->Push(std::move(m_page));
}

QSizeF CComposingDC::Measure(const LOGFONT& lf, const QString& str) {
    // The font is part of the key, as the same text measures differently in another font.
    const CTextKey key{lf, str};
    if (const QSizeF* pSize = m_measured.Find(key))
        return *pSize;
    return m_measured.Insert(key, m_pChannel->Measure(lf, str));
}

void CComposingDC::OnTextOut(int x, int y, const QString& str) {
    CDrawCall call = State();
    call.bText = true;
    call.x1 = x;
    call.y1 = y;
    call.strText = str;
    m_page.calls.push_back(std::move(call));
}

void CComposingDC::OnLine(int x1, int y1, int x2, int y2) {
    CDrawCall call = State();
    call.x1 = x1;
    call.y1 = y1;
    call.x2 = x2;
    call.y2 = y2;
    m_page.calls.push_back(std::move(call));
}

void CComposingDC::OnPicture(const CRect& rcBox, const CRect& rcClip,
                             const std::shared_ptr<const CPicture>& pPicture) {
    CDrawCall call = State();
    call.x1 = rcBox.left;
    call.y1 = rcBox.top;
    call.x2 = rcBox.right;
    call.y2 = rcBox.bottom;
    call.rcClip = rcClip;
    call.pPicture = pPicture;
    m_page.calls.push_back(std::move(call));
}

void CComposingDC::OnModules(int x, int y, int nSize, const CModuleGrid& grid) {
    CDrawCall call = State();
    call.x1 = x;
    call.y1 = y;
    call.x2 = nSize;
    // The grid is only borrowed for this call but the page outlives it, hence the copy.
    call.pModules = std::make_shared<const CModuleGrid>(grid);
    m_page.calls.push_back(std::move(call));
}

// Font and pen are kept by value, so a recorded call stays valid after the caller has deselected
// or destroyed the objects themselves.
CDrawCall CComposingDC::State() const {
    CDrawCall call;
    call.bStockFont = IsStockFont(GetCurrentFont());
    call.lf = GetCurrentFont()->GetLogFont();
    call.textColor = GetTextColor();
    call.bkColor = GetBkColor();
    call.nBkMode = GetBkMode();
    call.nMapMode = GetMapMode();
    call.ptOrg = GetWindowOrg();
    call.nPenStyle = GetCurrentPen()->GetStyle();
    call.nPenWidth = GetCurrentPen()->GetWidth();
    call.penColor = GetCurrentPen()->GetColor();
    return call;
}
