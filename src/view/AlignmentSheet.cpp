#include "view/AlignmentSheet.h"

#include "res/Resource.h"
#include "res/ResourceIds.h"
#include "settings/ProfileKeys.h"
#include "view/SheetLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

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

// Room without limit, at the sheet's edges and inside a card across its scales.
constexpr int kFree = 1 << 20;

// Each neighbour's marks keep to their half of the gap, a unit short of its middle.
int HalfGap(int nGap) {
    return std::max(0, nGap / 2 - 1);
}

} // namespace

CCardLayout BackSideLayout(const CCardLayout& layout, const CPaperGeometry& paper, EFlip eFlip,
                           int nBackLeft, int nBackTop) {
    CCardLayout back = layout;
    // The last column (row) of the front lies behind the first of the back.
    if (eFlip == EFlip::LongEdge) {
        const std::int64_t nLast = std::max(layout.nColumns, 1) - 1;
        const std::int64_t nFrontRight = CardLeftX(layout, nLast) + layout.nWidth;
        const std::int64_t nBackLeftX =
            paper.nWidth - 2 * std::int64_t(paper.nAreaLeft) - nFrontRight;
        back.nLeft = int(nBackLeftX - 5 + nBackLeft);
        back.nTop = layout.nTop + nBackTop;
    } else {
        const std::int64_t nLast = std::max(layout.nLines, 1) - 1;
        // Downward distances from the printable area's top.
        const std::int64_t nFrontBottom = -CardTopY(layout, nLast) + layout.nHeight;
        const std::int64_t nBackTopY =
            paper.nHeight - 2 * std::int64_t(paper.nAreaTop) - nFrontBottom;
        back.nTop = int(nBackTopY + 5 + nBackTop);
        back.nLeft = layout.nLeft + nBackLeft;
    }
    return back;
}

CAlignmentSheet::CAlignmentSheet(const CCardLayout& layout) : m_layout(layout) {
    if (m_layout.nWidth == 0 || m_layout.nHeight == 0) {
        m_layout.nWidth = ProfileKeys::kDefaultCardWidth;
        m_layout.nHeight = ProfileKeys::kDefaultCardHeight;
    }
    m_backLayout = m_layout;
}

void CAlignmentSheet::SetFaces(EFaces eFaces, const CPaperGeometry& paper, int nBackLeft,
                               int nBackTop) {
    m_eFaces = eFaces;
    m_backLayout = BackSideLayout(m_layout, paper, EFlip::LongEdge, nBackLeft, nBackTop);
}

bool CAlignmentSheet::OnPreparePrinting(CPrintInfo* pInfo) {
    pInfo->SetMaxPage(m_eFaces == EFaces::Both ? 2 : 1);
    return DoPreparePrinting(pInfo);
}

void CAlignmentSheet::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
    m_bBack = m_eFaces == EFaces::Back || (m_eFaces == EFaces::Both && pInfo->m_nCurPage == 2);
    OnDraw(pDC);
    m_bBack = false;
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

    const CCardLayout& l = m_bBack ? m_backLayout : m_layout;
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
    const std::int64_t nColumns = std::max(l.nColumns, 1);
    const std::int64_t nRows = std::max(l.nLines, 0);
    for (std::int64_t r = rows.nFirst; r <= rows.nLast; ++r) {
        for (std::int64_t c = columns.nFirst; c <= columns.nLast; ++c) {
            const CRoom out{
                c > 0 ? HalfGap(l.nGapLR) : kFree, c + 1 < nColumns ? HalfGap(l.nGapLR) : kFree,
                r > 0 ? HalfGap(l.nGap) : kFree, r + 1 < nRows ? HalfGap(l.nGap) : kFree};
            DrawCard(pDC, int(CardLeftX(l, c)), int(CardTopY(l, r)), out);
        }
    }
    pDC->SelectObject(pOldFont);
    font.DeleteObject();
    if (rows.nFirst == 0 && columns.nFirst == 0 && !rows.IsEmpty() && !columns.IsEmpty())
        DrawTitle(pDC, int(CardLeftX(l, 0)), int(CardTopY(l, 0)));
    pDC->SetBkMode(nOldBkMode);
}

void CAlignmentSheet::DrawCard(CDC* pDC, int x, int y, const CRoom& out) {
    const int nRight = x + m_layout.nWidth;
    const int nBottom = y - m_layout.nHeight;
    pDC->MoveTo(x, y);
    pDC->LineTo(nRight, y);
    pDC->LineTo(nRight, nBottom);
    pDC->LineTo(x, nBottom);
    pDC->LineTo(x, y);
    // Inside, a scale reaches at most to the middle of the card, where the other corner's
    // begins; the card lies below its top edge and right of its left edge.
    const int nInX = std::max(0, m_layout.nWidth / 2 - 1);
    const int nInY = std::max(0, m_layout.nHeight / 2 - 1);
    DrawHorizontalScale(pDC, x, y, -1, {out.nLeft, nInX, out.nUp, kFree});
    DrawVerticalScale(pDC, x, y, +1, {out.nLeft, kFree, out.nUp, nInY});
    DrawHorizontalScale(pDC, nRight, y, -1, {nInX, out.nRight, out.nUp, kFree});
    DrawVerticalScale(pDC, nRight, y, -1, {kFree, out.nRight, out.nUp, nInY});
    DrawHorizontalScale(pDC, x, nBottom, +1, {out.nLeft, nInX, kFree, out.nDown});
    DrawVerticalScale(pDC, x, nBottom, +1, {out.nLeft, kFree, nInY, out.nDown});
    DrawHorizontalScale(pDC, nRight, nBottom, +1, {nInX, out.nRight, kFree, out.nDown});
    DrawVerticalScale(pDC, nRight, nBottom, -1, {kFree, out.nRight, nInY, out.nDown});
}

void CAlignmentSheet::DrawHorizontalScale(CDC* pDC, int x, int y, int nInside, const CRoom& room) {
    const int nReach = MillimetresToUnits(kScaleMM);
    pDC->MoveTo(x - std::min(nReach, room.nLeft), y);
    pDC->LineTo(x + std::min(nReach, room.nRight), y);
    for (int nMM = -kScaleMM; nMM <= kScaleMM; ++nMM) {
        const int d = MillimetresToUnits(nMM);
        if (d < -room.nLeft || d > room.nRight)
            continue;
        const int xTick = x + d;
        const bool bLong = nMM % kNumberStepMM == 0;
        const int nHalf = bLong ? kLongTick : kShortTick;
        pDC->MoveTo(xTick, y - std::min(nHalf, room.nDown));
        pDC->LineTo(xTick, y + std::min(nHalf, room.nUp));
        // The corner itself needs no number: both scales cross there.
        if (!bLong || nMM == 0)
            continue;
        const QString str = ScaleNumber(nMM);
        const CSize size = pDC->GetTextExtent(str);
        const int xLeft = xTick - size.cx / 2;
        if (xLeft < x - room.nLeft || xLeft + size.cx > x + room.nRight)
            continue;
        const int yTop = nInside < 0 ? y - kNumberGap : y + kNumberGap + size.cy;
        pDC->TextOut(xLeft, yTop, str);
    }
}

void CAlignmentSheet::DrawVerticalScale(CDC* pDC, int x, int y, int nInside, const CRoom& room) {
    const int nReach = MillimetresToUnits(kScaleMM);
    pDC->MoveTo(x, y + std::min(nReach, room.nUp));
    pDC->LineTo(x, y - std::min(nReach, room.nDown));
    for (int nMM = -kScaleMM; nMM <= kScaleMM; ++nMM) {
        // Millimetres below the corner: y goes down.
        const int d = MillimetresToUnits(nMM);
        if (d < -room.nUp || d > room.nDown)
            continue;
        const int yTick = y - d;
        const bool bLong = nMM % kNumberStepMM == 0;
        const int nHalf = bLong ? kLongTick : kShortTick;
        pDC->MoveTo(x - std::min(nHalf, room.nLeft), yTick);
        pDC->LineTo(x + std::min(nHalf, room.nRight), yTick);
        if (!bLong || nMM == 0)
            continue;
        const QString str = ScaleNumber(nMM);
        const CSize size = pDC->GetTextExtent(str);
        const int yTop = yTick + size.cy / 2;
        if (yTop > y + room.nUp || yTop - size.cy < y - room.nDown)
            continue;
        const int xLeft = nInside > 0 ? x + kNumberGap : x - kNumberGap - size.cx;
        pDC->TextOut(xLeft, yTop, str);
    }
}

void CAlignmentSheet::DrawTitle(CDC* pDC, int x, int y) {
    const LOGFONT lfTitle = ScaleLogFont(kTitleHeight);
    const LOGFONT lfNote = ScaleLogFont(kNoteHeight);
    CFont fontTitle;
    CFont fontNote;
    fontTitle.CreateFontIndirect(&lfTitle);
    fontNote.CreateFontIndirect(&lfNote);
    const QString strTitle = LoadResString(m_bBack ? IDS_ALIGN_BACK_TITLE : IDS_ALIGN_SHEET_TITLE);
    const QString strNote =
        LoadResString(m_bBack ? IDS_ALIGN_BACK_SHEET_NOTE : IDS_ALIGN_SHEET_NOTE);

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
