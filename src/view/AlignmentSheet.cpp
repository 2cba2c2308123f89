#include "view/AlignmentSheet.h"

#include "res/Resource.h"
#include "settings/ProfileKeys.h"
#include "view/SheetLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

enum : int {
    IDS_ALIGN_SHEET_TITLE = 6660,
    IDS_ALIGN_SHEET_NOTE = 6661,
};

LOGFONT ScaleLogFont(int nHeight) {
    LOGFONT lf;
    lf.lfHeight = std::int16_t(-nHeight);
    lf.lfWeight = 400;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    lf.lfFaceName = QStringLiteral("ＭＳ ゴシック");
    return lf;
}

// The cards along one axis that can show between nLo and nHi: a card spans nSpanLo..nSpanHi
// from its place. Counts run up to 32767, so the others are never visited.
CIndexRange CardsOnAxis(std::int64_t nBase, std::int64_t nStep, std::int64_t nCount,
                        std::int64_t nSpanLo, std::int64_t nSpanHi, std::int64_t nLo,
                        std::int64_t nHi) {
    CIndexRange range = VisibleRange(nBase, nStep, nCount, nLo - nSpanHi, nHi - nSpanLo);
    // Cards that all lie on one place draw one picture.
    if (nStep == 0 && !range.IsEmpty())
        range.nLast = range.nFirst;
    return range;
}

} // namespace

CAlignmentSheet::CAlignmentSheet(const CCardLayout& layout) : m_layout(layout) {
    if (m_layout.nWidth == 0 || m_layout.nHeight == 0) {
        m_layout.nWidth = ProfileKeys::kDefaultCardWidth;
        m_layout.nHeight = ProfileKeys::kDefaultCardHeight;
    }
}

bool CAlignmentSheet::OnPreparePrinting(CPrintInfo* pInfo) {
    pInfo->SetMaxPage(1);
    return DoPreparePrinting(pInfo);
}

QString CAlignmentSheet::ScaleNumber(int nMM) {
    // The corner sits at -nMM from a tick nMM mm right of it or below it.
    const int nNumber = -nMM;
    return nNumber > 0 ? QStringLiteral("+%1").arg(nNumber) : QString::number(nNumber);
}

void CAlignmentSheet::OnDraw(CDC* pDC) {
    pDC->SetMapMode(MM_LOENGLISH);
    const int nOldBkMode = pDC->SetBkMode(TRANSPARENT);
    const LOGFONT lf = ScaleLogFont(kNumberHeight);
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* pOldFont = pDC->SelectObject(&font);

    const CCardLayout& l = m_layout;
    // What a card's scales and numbers add around it.
    const std::int64_t nReach = MillimetresToUnits(kScaleMM) + kNumberGap + 4 * kNumberHeight;
    const CRect rcClip = pDC->GetClipBox();
    const std::int64_t nStepX = std::int64_t(l.nWidth) + l.nGapLR;
    const std::int64_t nStepY = std::int64_t(l.nHeight) + l.nGap;
    // Column 0 is drawn whatever the column count says, as on the sheet.
    const CIndexRange columns = CardsOnAxis(
        std::int64_t(l.nLeft) + 5, nStepX, std::max(l.nColumns, 1), std::min(0, l.nWidth) - nReach,
        std::max(0, l.nWidth) + nReach, rcClip.left, rcClip.right);
    // Rows measured downwards, where the card spans 0 .. nHeight below its top.
    const CIndexRange rows = CardsOnAxis(
        std::int64_t(l.nTop) - 5, nStepY, std::max(l.nLines, 0), std::min(0, l.nHeight) - nReach,
        std::max(0, l.nHeight) + nReach, -std::int64_t(rcClip.top), -std::int64_t(rcClip.bottom));
    for (std::int64_t r = rows.nFirst; r <= rows.nLast; ++r) {
        for (std::int64_t c = columns.nFirst; c <= columns.nLast; ++c)
            DrawCard(pDC, int(l.nLeft + 5 + c * nStepX),
                     int(-std::int64_t(l.nTop) + 5 - r * nStepY));
    }
    pDC->SelectObject(pOldFont);
    font.DeleteObject();
    if (rows.nFirst == 0 && columns.nFirst == 0 && !rows.IsEmpty() && !columns.IsEmpty())
        DrawTitle(pDC, l.nLeft + 5, -l.nTop + 5);
    pDC->SetBkMode(nOldBkMode);
}

void CAlignmentSheet::DrawCard(CDC* pDC, int x, int y) {
    const int nRight = x + m_layout.nWidth;
    const int nBottom = y - m_layout.nHeight;
    pDC->MoveTo(x, y);
    pDC->LineTo(nRight, y);
    pDC->LineTo(nRight, nBottom);
    pDC->LineTo(x, nBottom);
    pDC->LineTo(x, y);
    // The card lies below its top edge and right of its left edge.
    DrawHorizontalScale(pDC, x, y, -1);
    DrawVerticalScale(pDC, x, y, +1);
    DrawHorizontalScale(pDC, nRight, y, -1);
    DrawVerticalScale(pDC, nRight, y, -1);
    DrawHorizontalScale(pDC, x, nBottom, +1);
    DrawVerticalScale(pDC, x, nBottom, +1);
    DrawHorizontalScale(pDC, nRight, nBottom, +1);
    DrawVerticalScale(pDC, nRight, nBottom, -1);
}

void CAlignmentSheet::DrawHorizontalScale(CDC* pDC, int x, int y, int nInside) {
    const int nReach = MillimetresToUnits(kScaleMM);
    pDC->MoveTo(x - nReach, y);
    pDC->LineTo(x + nReach, y);
    for (int nMM = -kScaleMM; nMM <= kScaleMM; ++nMM) {
        const int xTick = x + MillimetresToUnits(nMM);
        const bool bLong = nMM % kNumberStepMM == 0;
        const int nHalf = bLong ? kLongTick : kShortTick;
        pDC->MoveTo(xTick, y - nHalf);
        pDC->LineTo(xTick, y + nHalf);
        // The corner itself needs no number: both scales cross there.
        if (!bLong || nMM == 0)
            continue;
        const QString str = ScaleNumber(nMM);
        const CSize size = pDC->GetTextExtent(str);
        const int yTop = nInside < 0 ? y - kNumberGap : y + kNumberGap + size.cy;
        pDC->TextOut(xTick - size.cx / 2, yTop, str);
    }
}

void CAlignmentSheet::DrawVerticalScale(CDC* pDC, int x, int y, int nInside) {
    const int nReach = MillimetresToUnits(kScaleMM);
    pDC->MoveTo(x, y + nReach);
    pDC->LineTo(x, y - nReach);
    for (int nMM = -kScaleMM; nMM <= kScaleMM; ++nMM) {
        // Millimetres below the corner: y goes down.
        const int yTick = y - MillimetresToUnits(nMM);
        const bool bLong = nMM % kNumberStepMM == 0;
        const int nHalf = bLong ? kLongTick : kShortTick;
        pDC->MoveTo(x - nHalf, yTick);
        pDC->LineTo(x + nHalf, yTick);
        if (!bLong || nMM == 0)
            continue;
        const QString str = ScaleNumber(nMM);
        const CSize size = pDC->GetTextExtent(str);
        const int xLeft = nInside > 0 ? x + kNumberGap : x - kNumberGap - size.cx;
        pDC->TextOut(xLeft, yTick + size.cy / 2, str);
    }
}

void CAlignmentSheet::DrawTitle(CDC* pDC, int x, int y) {
    const LOGFONT lfTitle = ScaleLogFont(kTitleHeight);
    const LOGFONT lfNote = ScaleLogFont(kNoteHeight);
    CFont fontTitle;
    CFont fontNote;
    fontTitle.CreateFontIndirect(&lfTitle);
    fontNote.CreateFontIndirect(&lfNote);
    const QString strTitle = LoadResString(IDS_ALIGN_SHEET_TITLE);
    const QString strNote = LoadResString(IDS_ALIGN_SHEET_NOTE);

    CFont* pOldFont = pDC->SelectObject(&fontTitle);
    const CSize sizeTitle = pDC->GetTextExtent(strTitle);
    pDC->SelectObject(&fontNote);
    const CSize sizeNote = pDC->GetTextExtent(strNote);
    // Both lines centred on the card, clear of the scales at its corners.
    const int nGap = kNoteHeight / 2;
    const int yTop = y - (m_layout.nHeight - (sizeTitle.cy + nGap + sizeNote.cy)) / 2;
    const int xCentre = x + m_layout.nWidth / 2;
    pDC->SelectObject(&fontTitle);
    pDC->TextOut(xCentre - sizeTitle.cx / 2, yTop, strTitle);
    pDC->SelectObject(&fontNote);
    pDC->TextOut(xCentre - sizeNote.cx / 2, yTop - sizeTitle.cy - nGap, strNote);
    pDC->SelectObject(pOldFont);
    fontTitle.DeleteObject();
    fontNote.DeleteObject();
}
