/*
 * Draws the sheet of cards for the window, the printer and a single card's picture, and works out
 * what belongs to it: page counts, starting numbers and what falls off the paper. OnDraw, OnPrint
 * and DrawCardAlone lead to DrawSheet, which picks the grid and one of two composers; both reach
 * the cards through DrawGridCard. Drawing a card has a side effect, moving m_nSerial on, so cards
 * must be drawn or counted in row order. Texts from a list depend on m_nMergeRow, which
 * BeginMergeCard sets for the card about to be drawn, and m_bBackPage switches titles and list
 * names to the back.
 */
#include "view/CardSheet.h"

#include "gdi/Picture.h"
#include "res/Resource.h"
#include "res/ResourceIds.h"
#include "settings/CodeContent.h"
#include "settings/ItemNames.h"
#include "settings/MergeList.h"
#include "settings/PictureFolder.h"
#include "view/QrCode.h"
#include "view/SheetLayout.h"

#include <QLocale>
#include <algorithm>
#include <cstring>

namespace {

// 16,777,216: a limit as people read it, the same in every locale.
QString Grouped(qint64 n) {
    // The C locale leaves group separators out by default; the default number options put the
    // commas back.
    QLocale locale = QLocale::c();
    locale.setNumberOptions(QLocale::DefaultNumberOptions);
    return locale.toString(n);
}

// One limit for all sheets of the program. It must be exceeded: 64 by 64 cards, exactly 4096,
// still take the plain way.
std::int64_t g_nCullThreshold = 4096;

// The sheet draws in hundredths of an inch, y up; the guide grid has a line every tenth of one.
constexpr int kDrawMapMode = MM_LOENGLISH;
constexpr int kGridStep = 10;

// The sheet's top edge on the device context, where y runs up.
std::int64_t SheetTopY(const CCardLayout& layout) {
    // The first card's top edge is 5 units above this, so callers add the 5 back where they need
    // the card itself.
    return CardTopY(layout, 0) - 5;
}

// Coordinates of far-off cards can pass the int range only in sums; keep them in range.
int ToInt(std::int64_t n) {
    return int(std::clamp<std::int64_t>(n, INT32_MIN, INT32_MAX));
}

} // namespace

// Where a card of a title can leave ink, relative to its top-left corner (y up).
struct CCardSheet::CCardExtent {
    // Right below left marks an extent without ink, which is how a new one starts. The culling
    // takes it as a title that need not be drawn anywhere.
    std::int64_t nLeft = 0;
    std::int64_t nRight = -1;
    std::int64_t nBottom = 0;
    std::int64_t nTop = -1;
    bool IsEmpty() const { return nRight < nLeft; }
    void Add(std::int64_t x, std::int64_t y, std::int64_t nRadius) {
        // The first point replaces the starting values; merging with them would pull the card's
        // corner into every extent. Add(10, -20, 5) on an empty one gives 5 to 15 across and -25
        // to -15 in height.
        if (IsEmpty()) {
            nLeft = x - nRadius;
            nRight = x + nRadius;
            nBottom = y - nRadius;
            nTop = y + nRadius;
            return;
        }
        nLeft = std::min(nLeft, x - nRadius);
        nRight = std::max(nRight, x + nRadius);
        nBottom = std::min(nBottom, y - nRadius);
        nTop = std::max(nTop, y + nRadius);
    }
};

void CCardSheet::SetCullThreshold(std::int64_t nCards) {
    g_nCullThreshold = nCards;
}

// Only the pointer is kept, so the list must live as long as it is set here. Null goes back to the
// titles' own texts.
void CCardSheet::SetMerge(const CMergeList* pList) {
    m_pMerge = pList;
    TakeMergeJob();
}

// Everything derived from the list is built anew. The character bounds have to go too, as their
// key names the font but not the list they were measured from.
void CCardSheet::TakeMergeJob() {
    m_mergeCharBounds.clear();
    m_mergeNumberedEnds.clear();
    m_mergeRowNumbered.clear();
    m_mergeJob = m_pMerge ? CMergeJob(*m_pMerge) : CMergeJob();
    // The two tables stay empty when the list gives no serial text; SerialBase and the culled
    // composer read that as "the titles decide which cards number".
    if (!m_pMerge || !m_pMerge->GetItems().contains(SerialItemName()))
        return;
    // The person's serial text decides whether the card takes a number.
    const int nRows = m_pMerge->GetRowCount();
    m_mergeNumberedEnds.reserve(size_t(nRows));
    m_mergeRowNumbered.reserve(size_t(nRows));
    // Each entry holds the numbered cards of its row and all rows before it. Rows of 2, 3 and 1
    // cards, the first and third numbered, give 2, 2, 3.
    std::int64_t nEnd = 0;
    for (int r = 0; r < nRows; ++r) {
        const bool bNumbered =
            m_pMerge->GetText(r, SerialItemName(), nullptr).contains(QStringLiteral("%i"));
        if (bNumbered)
            nEnd += m_mergeJob.CardsBefore(r + 1) - m_mergeJob.CardsBefore(r);
        m_mergeRowNumbered.push_back(bNumbered);
        m_mergeNumberedEnds.push_back(nEnd);
    }
}

// Counts the numbered cards among the job's first nCard. With rows of 2, 3 and 1 cards, the first
// and third numbered, four cards end in the unnumbered second row and give 2; six give 2 + (6 - 5)
// = 3. A count past the job's end is cut to its total.
std::int64_t CCardSheet::NumberedMergeCards(std::int64_t nCard) const {
    nCard = std::min(nCard, m_mergeJob.GetCardCount());
    if (nCard <= 0 || m_mergeNumberedEnds.empty())
        return 0;
    const int nRow = m_mergeJob.RowOfCard(nCard - 1);
    const std::int64_t nBefore = nRow > 0 ? m_mergeNumberedEnds[size_t(nRow) - 1] : 0;
    return nBefore + (m_mergeRowNumbered[size_t(nRow)] ? nCard - m_mergeJob.CardsBefore(nRow) : 0);
}

std::int64_t CCardSheet::CardsPerPage(int nColumns, int nRows) const {
    // Column 0 is drawn whatever the column count says.
    return std::int64_t(std::max(nColumns, 1)) * std::max(nRows, 0);
}

// Must come right before the card is drawn, since the text lookups read the row it sets. False
// means the list has run out, and the place stays blank; without a list every place is drawn.
bool CCardSheet::BeginMergeCard(std::int64_t nPosition) {
    if (!m_pMerge || m_nMergeFirstCard < 0)
        return true;
    m_nMergeRow = m_mergeJob.RowOfCard(m_nMergeFirstCard + nPosition);
    return m_nMergeRow >= 0;
}

void CCardSheet::SetDesignSource(std::function<CCardDesign()> fnSource) {
    m_fnDesignSource = std::move(fnSource);
}

void CCardSheet::SetDesign(const CCardDesign& design) {
    m_design = design;
}

// With a source set, its design replaces whatever SetDesign gave; without one that design stays.
void CCardSheet::ReadDesign() {
    if (m_fnDesignSource)
        m_design = m_fnDesignSource();
}

void CCardSheet::SetSerial(int nSerial, int nMax) {
    m_nSerial = nSerial;
    m_nSerialMax = nMax;
}

void CCardSheet::OnDraw(CDC* pDC) {
    ReadDesign();
    DrawSheet(pDC);
}

void CCardSheet::DrawSheet(CDC* pDC) {
    const CTitleDesign& title = m_design.title;
    // A picture that failed is tried again once a paint or page: it may be back.
    m_pictures.removeIf([](const auto& it) { return !it.value(); });
    // A printed page numbers from where the pages before it left off, and so does the page the
    // window shows, counted on the whole sheet also while it shows one card.
    if (!pDC->IsPrinting()) {
        // The page is written back within its limits because the first person's place below is
        // worked out from it, and the design or the list may have become shorter since it was set.
        m_nScreenPage = GetScreenPage();
        SetSerial(SerialBase(m_nScreenPage, false), title.serial.nMax);
    }
    // A back page is printed only; its cards are cut along its front's lines.
    const bool bBack = m_bBackPage && pDC->IsPrinting();
    const bool bCutMarks = !title.bNoCutLine && !bBack;
    // Crop marks stand in for the cut lines; they are not drawn without them.
    const bool bCropMarks = bCutMarks && title.bCropMarks;
    const bool bCutLines = bCutMarks && !bCropMarks;
    pDC->SetMapMode(kDrawMapMode);

    CPen penDot(PS_DOT, 1, m_design.colorGuide);
    CPen penDashDotDot(PS_DASHDOTDOT, 1, m_design.colorGuide);
    CPen penDashDot(PS_DASHDOT, 1, m_design.colorGuide);

    // One card is drawn as a grid of one by one, so that the composers need no case of their own
    // for it.
    int nColumns = m_design.layout.nColumns;
    int nRows = m_design.layout.nLines;
    if (m_bSingleCard) {
        nColumns = 1;
        nRows = 1;
        DrawGuideGrid(pDC, &penDot, &penDashDotDot, &penDashDot);
    }

    const std::int64_t nCards = CardsPerPage(nColumns, nRows);
    // -1 means no list is in play. In print the page holds nCards of the grid being drawn: page 3
    // of single cards starts at card 2, page 3 of a sheet of ten at card 20. The window counts
    // whole sheets even while it shows one card.
    m_nMergeFirstCard = -1;
    if (m_pMerge && pDC->IsPrinting())
        m_nMergeFirstCard = std::int64_t(std::max(m_nPrintPage, 1) - 1) * nCards;
    else if (m_pMerge)
        m_nMergeFirstCard = std::int64_t(m_nScreenPage - 1) * CardsPerJobPage(false);
    // The back is mirrored within the paper's box; where none was given, the device's clip box
    // stands in. This has to come before BackGrid reads it.
    if (bBack && m_rcPaper.left == m_rcPaper.right)
        m_rcPaper = pDC->GetClipBox();
    // While the sheet is composed the flag says what is really drawn: a window always gets fronts,
    // even if the flag was left on. It is put back afterwards.
    const bool bWasBack = m_bBackPage;
    m_bBackPage = bBack;
    const CCardGrid grid = bBack ? BackGrid() : FrontGrid();
    if (nCards > g_nCullThreshold)
        ComposeSheetCulled(pDC, grid, nColumns, nRows, bCutLines, bCropMarks);
    else
        ComposeSheet(pDC, grid, nColumns, nRows, bCutLines, bCropMarks);
    m_bBackPage = bWasBack;
    // Without a row, later text lookups fall back to the title's own text.
    m_nMergeRow = -1;
    // The last position's column, counted from 0, says whose card it is.
    const bool bLastOdd = nRows > 0 && (std::max(nColumns, 1) - 1) % 2 == 1;
    m_strLastTitle = bLastOdd ? m_design.title2.strName : title.strName;

    penDot.DeleteObject();
    penDashDotDot.DeleteObject();
    penDashDot.DeleteObject();
}

// Corner of the first card and the way to the next. The row step is negative because rows go down
// while y goes up; both composers add it as it stands.
CCardSheet::CCardGrid CCardSheet::FrontGrid() const {
    const CCardLayout& layout = m_design.layout;
    CCardGrid grid;
    grid.nX0 = std::int64_t(layout.nLeft) + 5;
    grid.nStepX = std::int64_t(layout.nWidth) + layout.nGapLR;
    grid.nY0 = SheetTopY(layout) + 5;
    grid.nStepY = -(std::int64_t(layout.nHeight) + layout.nGap);
    return grid;
}

CCardSheet::CCardGrid CCardSheet::BackGrid() const {
    const CCardLayout& layout = m_design.layout;
    CCardGrid grid = FrontGrid();
    // About the long edge the paper's left and right change places: a box from x to x + w
    // lies from left + right - x - w to left + right - x, in the printable area's units as
    // any page's. About the short edge its top and bottom do, and a card's bottom edge becomes
    // its top.
    if (m_printSides.eFlip == EFlip::LongEdge) {
        // With paper from 0 to 827, a card at 45 that is 358 wide covers 45 to 403 and lands on
        // 424 to 782. The negated step puts the next column to its left, behind its own front.
        grid.nX0 = std::int64_t(m_rcPaper.left) + m_rcPaper.right - grid.nX0 - layout.nWidth;
        grid.nStepX = -grid.nStepX;
    } else {
        // With the paper from 0 down to -1169, a card from -45 to -262 gets its top edge at -1169
        // + 45 + 217 = -907, and the rows then climb.
        grid.nY0 = std::int64_t(m_rcPaper.top) + m_rcPaper.bottom - grid.nY0 + layout.nHeight;
        grid.nStepY = -grid.nStepY;
    }
    // The user's correction comes after the mirroring, so it moves the back right and down as seen
    // on the back itself, whichever edge is turned.
    grid.nX0 += m_design.nBackLeft;
    grid.nY0 -= m_design.nBackTop;
    return grid;
}

// nColumn is the front's column also on a back page, where the mirrored grid has already moved the
// card. This keeps each back with the title of its own front.
void CCardSheet::DrawGridCard(CDC* pDC, int x, int y, std::int64_t nColumn) {
    const bool bOdd = nColumn % 2 == 1;
    const CTitleDesign& front = bOdd ? m_design.title2 : m_design.title;
    if (!m_bBackPage) {
        DrawCard(pDC, x, y, front);
        return;
    }
    const std::optional<CTitleDesign>& back = bOdd ? m_design.back2 : m_design.back;
    DrawBackCard(pDC, x, y, back ? &*back : nullptr, front);
}

void CCardSheet::DrawBackCard(CDC* pDC, int x, int y, const CTitleDesign* pBack,
                              const CTitleDesign& front) {
    // The front's serial text says whether the card takes a number, as DrawItem does.
    const CItemDesign* pSerial = front.FindItem(SerialItemName());
    // The front's text is asked for explicitly, since m_bBackPage is on here and CardText would
    // look up the back's.
    const bool bNumbered = pSerial && CardTextOf(*pSerial, false).contains(QStringLiteral("%i"));
    // A front whose number ran out was not drawn: nor is its back.
    if (bNumbered && m_nSerial > m_nSerialMax)
        return;
    if (pBack) {
        // A back may show the number, even in several places, but must not use it up. DrawItem
        // leaves m_nSerial alone while this is set, and the one step below is taken for the front,
        // also when there is no back to draw.
        m_bSerialFixed = true;
        DrawCard(pDC, x, y, *pBack);
        m_bSerialFixed = false;
    }
    if (bNumbered)
        ++m_nSerial;
}

void CCardSheet::DrawGuideGrid(CDC* pDC, CPen* pPenDot, CPen* pPenDashDotDot, CPen* pPenDashDot) {
    const int nLeft = m_design.layout.nLeft;
    const int nTopY = int(SheetTopY(m_design.layout));
    const int nStep = kGridStep;
    auto penFor = [&](int i) {
        // Counted from 0, i = 9 is the tenth line, one inch in, and i = 4 the fifth. The test for
        // ten comes first, since 9 % 5 is 4 as well.
        if (i % 10 == 9)
            return pPenDashDot;
        if (i % 5 == 4)
            return pPenDashDotDot;
        return pPenDot;
    };
    // Whole steps only: a card 358 wide gets 35 lines, the last one 350 from its edge.
    for (int i = 0; i < m_design.layout.nWidth / nStep; ++i) {
        const int x = nLeft + 5 + nStep * (i + 1);
        CPen* pOld = pDC->SelectObject(penFor(i));
        pDC->MoveTo(x, nTopY + 5);
        pDC->LineTo(x, nTopY - m_design.layout.nHeight - 5);
        pDC->SelectObject(pOld);
    }
    for (int i = 0; i < m_design.layout.nHeight / nStep; ++i) {
        const int y = nTopY + 5 - nStep * (i + 1);
        CPen* pOld = pDC->SelectObject(penFor(i));
        pDC->MoveTo(nLeft, y);
        pDC->LineTo(ToInt(std::int64_t(nLeft) + m_design.layout.nWidth + m_design.layout.nGap + 10),
                    y);
        pDC->SelectObject(pOld);
    }
}

// The plain drawing, card by card. ComposeSheetCulled has to give the same marks in the same
// order, so a change to the order or the line ends here needs its twin there.
void CCardSheet::ComposeSheet(CDC* pDC, const CCardGrid& grid, int nColumns, int nRows,
                              bool bCutLines, bool bCropMarks) {
    const std::int64_t nLeft = m_design.layout.nLeft;
    const std::int64_t nTopY = SheetTopY(m_design.layout);
    const std::int64_t nStepX = std::int64_t(m_design.layout.nWidth) + m_design.layout.nGapLR;
    const std::int64_t nStepY = std::int64_t(m_design.layout.nHeight) + m_design.layout.nGap;
    // The level cut lines start 5 units left of the first card and run past the last one, so the
    // cut can be seen beyond the cards.
    const std::int64_t nCutRight = nLeft + 10 + std::int64_t(nColumns) * nStepX;
    const std::int64_t nCols = std::max(nColumns, 1);

    for (int r = 0; r < nRows; ++r) {
        const std::int64_t y = nTopY + 5 - r * nStepY;
        const std::int64_t yCard = grid.nY0 + r * grid.nStepY;
        // Column 0 stands outside the loop because it is drawn even when the column count is zero
        // or less.
        if (BeginMergeCard(r * nCols))
            DrawGridCard(pDC, ToInt(grid.nX0), ToInt(yCard), 0);
        for (int c = 1; c < nColumns; ++c) {
            if (BeginMergeCard(r * nCols + c))
                DrawGridCard(pDC, ToInt(grid.nX0 + c * grid.nStepX), ToInt(yCard), c);
        }
        if (bCutLines) {
            pDC->MoveTo(ToInt(nLeft), ToInt(y));
            pDC->LineTo(ToInt(nCutRight), ToInt(y));
            pDC->MoveTo(ToInt(nLeft), ToInt(y - m_design.layout.nHeight));
            pDC->LineTo(ToInt(nCutRight), ToInt(y - m_design.layout.nHeight));
        }
    }
    // After all the cards, so that the culled drawing can give them in the same order.
    if (bCropMarks)
        DrawCropMarks(pDC, nColumns, nRows, 0, nRows - 1, 0, std::max(nColumns, 1) - 1);
    if (!bCutLines)
        return;
    // The upright lines run 5 units plus one gap below the last row's bottom edge.
    const std::int64_t nEndY = nTopY - std::int64_t(nRows) * nStepY;
    for (int c = 0; c < nColumns; ++c) {
        const std::int64_t x = nLeft + 5 + c * nStepX;
        pDC->MoveTo(ToInt(x), ToInt(nTopY + 5));
        pDC->LineTo(ToInt(x), ToInt(nEndY));
        pDC->MoveTo(ToInt(x + m_design.layout.nWidth), ToInt(nTopY + 5));
        pDC->LineTo(ToInt(x + m_design.layout.nWidth), ToInt(nEndY));
    }
}

// The same sheet as ComposeSheet, for grids far larger than a page: a card is drawn only where
// its ink can fall on the surface, the other cards only take their serial numbers, and only the
// cut lines and crop marks that can reach the surface are drawn. What lands on the surface, and
// its order, is the same.
void CCardSheet::ComposeSheetCulled(CDC* pDC, const CCardGrid& grid, int nColumns, int nRows,
                                    bool bCutLines, bool bCropMarks) {
    const std::int64_t nLeft = m_design.layout.nLeft;
    const std::int64_t nTopY = SheetTopY(m_design.layout);
    const std::int64_t nStepX = std::int64_t(m_design.layout.nWidth) + m_design.layout.nGapLR;
    const std::int64_t nStepY = std::int64_t(m_design.layout.nHeight) + m_design.layout.nGap;
    const std::int64_t nCutRight = nLeft + 10 + std::int64_t(nColumns) * nStepX;
    const std::int64_t nX0 = nLeft + 5;
    const std::int64_t nY0 = nTopY + 5;
    const CRect rcClip = pDC->GetClipBox();
    // Lines are thin; a little slack keeps those on the border.
    const std::int64_t nSlack = 2;

    const CTitleDesign& titleA = m_design.title;
    const CTitleDesign& titleB = m_design.title2;
    // The fronts number the cards, on a back page too.
    const bool bNumberedA = titleA.IsNumbered();
    const bool bNumberedB = titleB.IsNumbered();
    // Extents are taken from what will really be drawn: the front, or on a back page the back,
    // where a title without one leaves no ink at all.
    auto extentOf = [&](const CTitleDesign& front, const std::optional<CTitleDesign>& back) {
        if (!m_bBackPage)
            return MeasureCard(pDC, front);
        return back ? MeasureCard(pDC, *back) : CCardExtent{};
    };
    const CCardExtent extA = extentOf(titleA, m_design.back);
    const CCardExtent extB = extentOf(titleB, m_design.back2);
    const std::int64_t nCols = std::max(nColumns, 1);

    // Turns the surface into a range of card corners. Ink from -10 to 360 about the corner and a
    // surface from 0 to 800 give corners from -360 to 810. The two titles get their own ranges, as
    // their ink differs.
    auto cardRange = [&](const CCardExtent& ext, bool bColumns) {
        if (ext.IsEmpty())
            return CIndexRange{};
        if (bColumns)
            return VisibleRange(grid.nX0, grid.nStepX, nCols, rcClip.left - ext.nRight,
                                rcClip.right - ext.nLeft);
        return VisibleRange(grid.nY0, grid.nStepY, nRows, rcClip.bottom - ext.nTop,
                            rcClip.top - ext.nBottom);
    };
    const CIndexRange colsA = cardRange(extA, true);
    const CIndexRange colsB = cardRange(extB, true);
    const CIndexRange rowsA = cardRange(extA, false);
    const CIndexRange rowsB = cardRange(extB, false);
    auto in = [](const CIndexRange& range, std::int64_t i) {
        return i >= range.nFirst && i <= range.nLast;
    };

    // Rows whose horizontal cut lines cross the surface.
    CIndexRange rowsCut;
    if (bCutLines && std::max(nLeft, nCutRight) >= rcClip.left - nSlack &&
        std::min(nLeft, nCutRight) <= rcClip.right + nSlack) {
        const CIndexRange top =
            VisibleRange(nY0, -nStepY, nRows, rcClip.bottom - nSlack, rcClip.top + nSlack);
        const CIndexRange bottom = VisibleRange(nY0 - m_design.layout.nHeight, -nStepY, nRows,
                                                rcClip.bottom - nSlack, rcClip.top + nSlack);
        // The upper and lower edges of a row can be visible apart from each other. The two ranges
        // are joined into one that spans both: rows 5 to 8 and 4 to 8 give 4 to 8.
        rowsCut = top.IsEmpty() ? bottom : top;
        if (!top.IsEmpty() && !bottom.IsEmpty())
            rowsCut = {std::min(top.nFirst, bottom.nFirst), std::max(top.nLast, bottom.nLast)};
    }

    // Numbered cards in columns [c0, c1] of one row.
    auto numberedIn = [&](std::int64_t c0, std::int64_t c1) -> std::int64_t {
        if (c1 < c0)
            return 0;
        // Even and odd columns are counted without a loop. For columns 1 to 4 this gives 2 - 1 + 1
        // = 2 even ones (2 and 4) and 2 - 0 = 2 odd ones (1 and 3).
        const std::int64_t nEven = c1 / 2 - (c0 + 1) / 2 + 1;
        const std::int64_t nOdd = (c1 + 1) / 2 - c0 / 2;
        return (bNumberedA ? nEven : 0) + (bNumberedB ? nOdd : 0);
    };
    const std::int64_t nPerRow = numberedIn(0, nCols - 1);
    // With a list only the cards of the job's people are drawn, and number: positions before
    // nLive on this page. The person's serial text, when the list gives one, decides numbering.
    std::int64_t nLive = INT64_MAX;
    // With 25 cards in the job and 10 to a page, the third page starts at card 20, so only its
    // positions 0 to 4 are live. A page wholly past the list has none.
    if (m_pMerge && m_nMergeFirstCard >= 0)
        nLive = std::max<std::int64_t>(m_mergeJob.GetCardCount() - m_nMergeFirstCard, 0);
    const bool bListNumbers = m_pMerge && m_nMergeFirstCard >= 0 && !m_mergeNumberedEnds.empty();
    // Numbered cards at the positions [a, b) of the page, row by row.
    auto numberedAt = [&](std::int64_t a, std::int64_t b) -> std::int64_t {
        b = std::min(b, nLive);
        if (b <= a)
            return 0;
        // The list's own table counts here, since whether a card numbers then depends on the
        // person and not on the column.
        if (bListNumbers)
            return NumberedMergeCards(m_nMergeFirstCard + b) -
                   NumberedMergeCards(m_nMergeFirstCard + a);
        // Whole rows, then the rest of a row. With four columns and only the first title numbered,
        // n = 7 gives 2 * 1 for the full row and 2 for columns 0 to 2 of the next, so 4.
        auto before = [&](std::int64_t n) {
            return nPerRow * (n / nCols) + numberedIn(0, n % nCols - 1);
        };
        return before(b) - before(a);
    };

    // One span of rows covers the visible cards and cut lines alike. Rows above and below it are
    // only counted.
    std::int64_t nFirstRow = INT64_MAX;
    std::int64_t nLastRow = -1;
    for (const CIndexRange& range : {rowsA, rowsB, rowsCut}) {
        if (range.IsEmpty())
            continue;
        nFirstRow = std::min(nFirstRow, range.nFirst);
        nLastRow = std::max(nLastRow, range.nLast);
    }
    const std::int64_t nPositions = nCols * nRows;
    // Nothing of the sheet shows, but the number is still moved on, so that it ends where the
    // plain drawing would leave it.
    if (nLastRow < 0) {
        CountCards(numberedAt(0, nPositions));
    } else {
        CountCards(numberedAt(0, nFirstRow * nCols));
        for (std::int64_t r = nFirstRow; r <= nLastRow; ++r) {
            const std::int64_t y = nY0 - r * nStepY;
            const bool bRowA = in(rowsA, r);
            const bool bRowB = in(rowsB, r);
            std::int64_t nNext = 0; // first column not yet drawn or counted
            auto visit = [&](std::int64_t c) {
                const bool bOdd = c % 2 == 1;
                const bool bVisible = bOdd ? (bRowB && in(colsB, c)) : (bRowA && in(colsA, c));
                if (!bVisible)
                    return;
                // The cards skipped since the last drawn one take their numbers first, or this
                // card would show too low a number. If columns 4 and 5 of ten are visible, 0 to 3
                // are counted before 4 is drawn, and 6 to 9 after the row.
                CountCards(numberedAt(r * nCols + nNext, r * nCols + c));
                if (BeginMergeCard(r * nCols + c))
                    DrawGridCard(pDC, ToInt(grid.nX0 + c * grid.nStepX),
                                 ToInt(grid.nY0 + r * grid.nStepY), c);
                nNext = c + 1;
            };
            // The loop covers both titles' columns together; visit then leaves out those whose own
            // title does not reach the surface.
            if (bRowA || bRowB) {
                std::int64_t c0 = INT64_MAX;
                std::int64_t c1 = -1;
                for (const CIndexRange& range : {colsA, colsB}) {
                    if (range.IsEmpty())
                        continue;
                    c0 = std::min(c0, range.nFirst);
                    c1 = std::max(c1, range.nLast);
                }
                for (std::int64_t c = c0; c <= c1; ++c)
                    visit(c);
            }
            CountCards(numberedAt(r * nCols + nNext, (r + 1) * nCols));
            // After the row's cards, as in the plain drawing, so that the lines lie over the same
            // ink.
            if (in(rowsCut, r)) {
                pDC->MoveTo(ToInt(nLeft), ToInt(y));
                pDC->LineTo(ToInt(nCutRight), ToInt(y));
                pDC->MoveTo(ToInt(nLeft), ToInt(y - m_design.layout.nHeight));
                pDC->LineTo(ToInt(nCutRight), ToInt(y - m_design.layout.nHeight));
            }
        }
        CountCards(numberedAt((nLastRow + 1) * nCols, nPositions));
    }

    if (bCropMarks) {
        // A card's marks reach kCropMarkLength beyond its edges at most.
        const std::int64_t nReach = kCropMarkLength + nSlack;
        // The range is again one of card corners, so the card's own width and height widen it. The
        // minimum and maximum with 0 keep it right for a negative size as well.
        const std::int64_t nWidth = m_design.layout.nWidth;
        const std::int64_t nHeight = m_design.layout.nHeight;
        const CIndexRange cols = VisibleRange(
            nX0, nStepX, nCols, rcClip.left - nReach - std::max<std::int64_t>(nWidth, 0),
            rcClip.right + nReach - std::min<std::int64_t>(nWidth, 0));
        const CIndexRange rows = VisibleRange(
            nY0, -nStepY, nRows, rcClip.bottom - nReach + std::min<std::int64_t>(nHeight, 0),
            rcClip.top + nReach + std::max<std::int64_t>(nHeight, 0));
        if (!cols.IsEmpty() && !rows.IsEmpty())
            DrawCropMarks(pDC, nColumns, nRows, rows.nFirst, rows.nLast, cols.nFirst, cols.nLast);
    }
    if (!bCutLines)
        return;
    const std::int64_t nEndY = nTopY - std::int64_t(nRows) * nStepY;
    // The upright lines all share one span in height; when that misses the surface, none of them
    // can show.
    if (std::max(nY0, nEndY) < rcClip.bottom - nSlack || std::min(nY0, nEndY) > rcClip.top + nSlack)
        return;
    // nColumns and not nCols: with a column count of zero the plain drawing still shows column 0
    // but gives it no upright cut lines.
    const CIndexRange left =
        VisibleRange(nX0, nStepX, nColumns, rcClip.left - nSlack, rcClip.right + nSlack);
    const CIndexRange right = VisibleRange(nX0 + m_design.layout.nWidth, nStepX, nColumns,
                                           rcClip.left - nSlack, rcClip.right + nSlack);
    CIndexRange cols = left.IsEmpty() ? right : left;
    if (!left.IsEmpty() && !right.IsEmpty())
        cols = {std::min(left.nFirst, right.nFirst), std::max(left.nLast, right.nLast)};
    for (std::int64_t c = cols.nFirst; c <= cols.nLast; ++c) {
        const std::int64_t x = nX0 + c * nStepX;
        pDC->MoveTo(ToInt(x), ToInt(nY0));
        pDC->LineTo(ToInt(x), ToInt(nEndY));
        pDC->MoveTo(ToInt(x + m_design.layout.nWidth), ToInt(nY0));
        pDC->LineTo(ToInt(x + m_design.layout.nWidth), ToInt(nEndY));
    }
}

// Marks only the cards of the given rows and columns, but hands on the size of the whole grid, so
// that the culled drawing gets the same segments for a card as the plain one.
void CCardSheet::DrawCropMarks(CDC* pDC, int nColumns, int nRows, std::int64_t nFirstRow,
                               std::int64_t nLastRow, std::int64_t nFirstColumn,
                               std::int64_t nLastColumn) {
    // A copy of the layout carries the grid really drawn, which is one by one while a single card
    // is shown, whatever the design's counts are.
    CCardLayout grid = m_design.layout;
    // Column 0 is drawn whatever the column count says, and so are its marks.
    grid.nColumns = std::max(nColumns, 1);
    grid.nLines = nRows;
    for (std::int64_t r = nFirstRow; r <= nLastRow; ++r) {
        for (std::int64_t c = nFirstColumn; c <= nLastColumn; ++c) {
            for (const CSegment& segment : CropMarkSegments(grid, r, c)) {
                pDC->MoveTo(ToInt(segment.x1), ToInt(segment.y1));
                pDC->LineTo(ToInt(segment.x2), ToInt(segment.y2));
            }
        }
    }
}

// Moves the next number on as if nCards numbered cards had been drawn, by the same rule that
// SerialBase uses for the pages before.
void CCardSheet::CountCards(std::int64_t nCards) {
    m_nSerial = int(AdvanceSerial(m_nSerial, m_nSerialMax, nCards));
}

// Gives one extent for all cards of a title, so it has to hold the widest text that may come up.
// Too large costs a few cards drawn off the surface; too small would lose visible ink.
CCardSheet::CCardExtent CCardSheet::MeasureCard(CDC* pDC, const CTitleDesign& title) {
    CCardExtent ext;
    // The people's texts stand in for the title's where the list gives the item.
    const bool bPeople = m_pMerge && m_nMergeFirstCard >= 0;
    const QStringList listItems = bPeople ? m_pMerge->GetItems() : QStringList();
    for (const CItemDesign& item : title.items) {
        if (const QString strListItem = ListItemName(item.strName);
            listItems.contains(strListItem)) {
            const CSize size = MergeTextBound(pDC, item, strListItem);
            if (size.cx <= 0)
                continue;
            ext.Add(item.nX, -item.nY, std::int64_t(size.cx) + 2 * std::int64_t(size.cy) + 4);
            continue;
        }
        QString strText = item.strText;
        // One measure serves all the title's cards, so a fixed number stands in for the one each
        // card will show.
        if (item.strName == SerialItemName())
            strText.replace(strText.indexOf(QStringLiteral("%i")), 2, QStringLiteral("-32768"));
        if (strText.isEmpty())
            continue;
        CSize size;
        if (item.bFont) {
            CFont font;
            font.CreateFontIndirect(&item.lf);
            CFont* pOld = pDC->SelectObject(&font);
            pDC->SetMapMode(MM_LOENGLISH);
            size = pDC->GetTextExtent(strText);
            pDC->SelectObject(pOld);
        } else {
            pDC->SetMapMode(MM_LOENGLISH);
            size = pDC->GetTextExtent(strText);
        }
        pDC->SetMapMode(kDrawMapMode);
        // The text may be turned about its corner: a circle holds it in every direction, with
        // room for italics, underlines and rounding.
        ext.Add(item.nX, -item.nY, std::int64_t(size.cx) + 2 * std::int64_t(size.cy) + 4);
    }
    for (const CLineDesign& line : title.lines) {
        if (line.IsEmpty())
            continue;
        // A line lies within the box of its two ends; the pen's width and a few units more are
        // added around each.
        const std::int64_t nWidth = std::abs(line.nWidth) + std::int64_t(4);
        ext.Add(line.nStartX, -line.nStartY, nWidth);
        ext.Add(line.nEndX, -line.nEndY, nWidth);
    }
    // A picture shows only on its card.
    if (!title.pictures.empty()) {
        // DrawPictures hands the card's box on as the clip, so the card's two corners are enough,
        // wherever the picture itself lies.
        ext.Add(0, 0, 2);
        ext.Add(m_design.layout.nWidth, -std::int64_t(m_design.layout.nHeight), 2);
    }
    for (const CCodeDesign& code : title.codes) {
        if (code.nSize <= 0)
            continue;
        ext.Add(code.nX, -std::int64_t(code.nY), 2);
        ext.Add(std::int64_t(code.nX) + code.nSize, -std::int64_t(code.nY) - code.nSize, 2);
    }
    return ext;
}

// An upper bound, reached without measuring every person's text: the longest text's length times
// the widest character. Twenty units at a widest character of 12 give 240.
CSize CCardSheet::MergeTextBound(CDC* pDC, const CItemDesign& item, const QString& strListItem) {
    int nUnits = m_pMerge->GetLongestText(strListItem);
    // A size of zero tells MeasureCard that this item leaves no ink for anyone in the list.
    if (nUnits == 0)
        return CSize{0, 0};
    // The two characters of "%i" are already in the length, so four more make the six.
    const bool bSerial = item.strName == SerialItemName();
    // "%i" becomes a number of at most six characters ("-32768").
    if (bSerial)
        nUnits += 4;
    const LOGFONT& lf = item.lf;
    const bool bFont = item.bFont;
    QString strKey = QStringLiteral("-");
    // The fields that shape the text make the key; "-" stands for the device's own font. The face
    // name is filled in last, so a percent sign in it is not taken for a place to fill.
    if (bFont)
        strKey = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                     .arg(lf.lfHeight)
                     .arg(lf.lfWidth)
                     .arg(lf.lfEscapement)
                     .arg(lf.lfOrientation)
                     .arg(lf.lfWeight)
                     .arg(lf.lfItalic)
                     .arg(lf.lfCharSet)
                     .arg(lf.lfPitchAndFamily)
                     .arg(lf.lfFaceName);
    // The serial item needs its own entry, as digits and the minus sign are measured for it
    // besides the list's characters.
    if (bSerial)
        strKey += QStringLiteral(" serial");
    auto it = m_mergeCharBounds.constFind(strKey);
    if (it == m_mergeCharBounds.constEnd()) {
        CFont font;
        CFont* pOld = nullptr;
        if (bFont) {
            font.CreateFontIndirect(&lf);
            pOld = pDC->SelectObject(&font);
        }
        pDC->SetMapMode(MM_LOENGLISH);
        // A text is no wider than its characters one by one at the widest one's width.
        CSize bound{0, 0};
        auto measure = [&](char32_t cp) {
            const CSize size = pDC->GetTextExtent(QString::fromUcs4(&cp, 1));
            bound.cx = std::max(bound.cx, size.cx);
            bound.cy = std::max(bound.cy, size.cy);
        };
        for (const char32_t cp : m_pMerge->GetCodePoints())
            measure(cp);
        if (bSerial) {
            // The literal ends in a zero character that the loop also visits; it is passed over.
            for (const char32_t cp : U"-0123456789")
                if (cp)
                    measure(cp);
        }
        pDC->SetMapMode(kDrawMapMode);
        if (bFont)
            pDC->SelectObject(pOld);
        font.DeleteObject();
        it = m_mergeCharBounds.insert(strKey, bound);
    }
    const CSize bound = *it;
    // Multiplied in 64 bits and capped, as a very long text could pass the int range.
    return CSize{int(std::min<std::int64_t>(std::int64_t(bound.cx) * nUnits, INT32_MAX / 4)),
                 bound.cy};
}

// The order here is the stacking on the card: pictures under, texts and lines, pictures over,
// codes. CCardHitTest::HitOnCard searches it from the other end and must follow any change.
void CCardSheet::DrawCard(CDC* pDC, int x, int y, const CTitleDesign& title) {
    DrawPictures(pDC, x, y, title, false);
    // The number this card's serial item shows, if it takes one.
    const int nSerial = m_nSerial;
    if (m_design.bLinesUnderTexts) {
        // The texts must not fill their cells with the background, or they would wipe out the
        // lines beneath them.
        pDC->SetBkMode(TRANSPARENT);
        for (const CLineDesign& line : title.lines)
            DrawDecorationLine(pDC, x, y, line);
    }
    for (const CItemDesign& item : title.items) {
        const bool bGoOn = DrawItem(pDC, x, y, item);
        // The number has run out. The card keeps what was drawn before its texts and goes without
        // the other texts, the pictures over them and the codes.
        if (!bGoOn && item.strName == SerialItemName())
            return;
    }
    if (m_design.bLinesUnderTexts) {
        pDC->SetBkMode(OPAQUE);
    } else {
        for (const CLineDesign& line : title.lines)
            DrawDecorationLine(pDC, x, y, line);
    }
    DrawPictures(pDC, x, y, title, true);
    // Last, so that nothing of the card reaches into the code's quiet zone.
    for (const CCodeDesign& code : title.codes)
        DrawCode(pDC, x, y, title, code, nSerial);
}

// Draws one of the two layers, chosen by bOver, and cuts each picture off at the card's edge. A
// picture that cannot be loaded leaves its place empty; LoadPicture has noted why.
void CCardSheet::DrawPictures(CDC* pDC, int x, int y, const CTitleDesign& title, bool bOver) {
    const CRect rcCard{x, y, ToInt(std::int64_t(x) + m_design.layout.nWidth),
                       ToInt(std::int64_t(y) - m_design.layout.nHeight)};
    for (const CPictureDesign& picture : title.pictures) {
        if (picture.bOver != bOver || picture.nWidth <= 0 || picture.nHeight <= 0)
            continue;
        const std::shared_ptr<const CPicture> pPicture = LoadPicture(picture);
        if (!pPicture)
            continue;
        const std::int64_t nLeft = std::int64_t(x) + picture.nX;
        const std::int64_t nTop = std::int64_t(y) - picture.nY;
        const CRect rcBox{ToInt(nLeft), ToInt(nTop), ToInt(nLeft + picture.nWidth),
                          ToInt(nTop - picture.nHeight)};
        pDC->DrawPicture(rcBox, rcCard, pPicture);
    }
}

// Loads without drawing, so that problems are known before a page is made. What is loaded here is
// found again in the cache when the cards are drawn.
void CCardSheet::LoadPictures() {
    for (const CTitleDesign* pTitle : {&m_design.title, &m_design.title2}) {
        for (const CPictureDesign& picture : pTitle->pictures)
            LoadPicture(picture);
    }
    // The backs print only in a two-sided job.
    if (m_printSides.eSides == ESides::Front)
        return;
    for (const std::optional<CTitleDesign>* pBack : {&m_design.back, &m_design.back2}) {
        if (!*pBack)
            continue;
        for (const CPictureDesign& picture : (*pBack)->pictures)
            LoadPicture(picture);
    }
}

// Each path is read once, however many cards show it. A failure is kept as a null entry, so a
// missing file is not tried again for every card; DrawSheet drops those entries before each sheet.
std::shared_ptr<const CPicture> CCardSheet::LoadPicture(const CPictureDesign& picture) {
    const auto it = m_pictures.constFind(picture.strPath);
    if (it != m_pictures.constEnd())
        return *it;
    std::shared_ptr<const CPicture> pPicture;
    QString strProblem;
    QByteArray bytes;
    int nErrno = 0;
    // An empty path is settled here without asking the disk.
    const CPictureFolder::EResult eRead =
        picture.strPath.isEmpty() ? CPictureFolder::EResult::NotAFile
                                  : CPictureFolder::ReadPath(picture.strPath, &bytes, &nErrno);
    switch (eRead) {
    case CPictureFolder::EResult::Ok:
        break;
    case CPictureFolder::EResult::Missing:
        strProblem = LoadResString(IDS_PICTURE_MISSING);
        break;
    case CPictureFolder::EResult::Changed:
        strProblem = LoadResString(IDS_PICTURE_CHANGED);
        break;
    case CPictureFolder::EResult::NotAFile:
        strProblem = LoadResString(IDS_PICTURE_NOT_A_FILE);
        break;
    case CPictureFolder::EResult::TooLarge:
        strProblem = LoadResString(IDS_PICTURE_TOO_LARGE).arg(Grouped(kMaxPictureBytes));
        break;
    case CPictureFolder::EResult::SystemError:
        strProblem = LoadResString(IDS_PICTURE_UNREADABLE)
                         .arg(QString::fromLocal8Bit(std::strerror(nErrno)));
        break;
    }
    if (strProblem.isEmpty()) {
        // The part after the last dot is the type: "logo.png" gives "png".
        const QString strType = picture.strSource.section(QLatin1Char('.'), -1);
        if (CPicture::Decode(bytes, strType, &pPicture) != CPicture::EError::None)
            strProblem = LoadResString(IDS_PICTURE_CHANGED);
    }
    // Problems are kept under the picture's source name, the pictures themselves under their path.
    if (!strProblem.isEmpty())
        m_pictureProblems.insert(picture.strSource, strProblem);
    m_pictures.insert(picture.strPath, pPicture);
    return pPicture;
}

// The text at a position of the page the window shows, found without m_nMergeRow, which is set
// only while drawing. On page 2 with ten cards to a sheet, position 3 is card 13 of the job. Past
// the last card the title's text is returned.
QString CCardSheet::ScreenCardText(std::int64_t nPosition, const CItemDesign& item) const {
    if (m_pMerge) {
        const int nRow = m_mergeJob.RowOfCard(
            std::int64_t(GetScreenPage() - 1) * CardsPerJobPage(false) + nPosition);
        bool bMerged = false;
        const QString strText =
            nRow >= 0 ? m_pMerge->GetText(nRow, item.strName, &bMerged) : QString();
        if (bMerged)
            return strText;
    }
    return item.strText;
}

// The list names a back's items with a prefix, so that one person can have different texts on the
// two sides.
QString CCardSheet::ListItemName(const QString& strItem) const {
    return m_bBackPage ? BackItemPrefix() + strItem : strItem;
}

QString CCardSheet::CardText(const CItemDesign& item) const {
    return CardTextOf(item, m_bBackPage);
}

// bBack is given by the caller because drawing a back also needs the front's serial text.
QString CCardSheet::CardTextOf(const CItemDesign& item, bool bBack) const {
    // A person of the list is a set of texts laid over the design; a back item the list does
    // not name shows the back title's own text.
    bool bMerged = false;
    QString strText;
    if (m_nMergeRow >= 0)
        strText = m_pMerge->GetText(
            m_nMergeRow, bBack ? BackItemPrefix() + item.strName : item.strName, &bMerged);
    // The flag decides, not whether the text is empty: a blank cell in the list can thus blank the
    // item on that card.
    if (!bMerged)
        strText = item.strText;
    return strText;
}

void CCardSheet::DrawCode(CDC* pDC, int x, int y, const CTitleDesign& title,
                          const CCodeDesign& code, int nSerial) {
    if (code.nSize <= 0)
        return;
    // The code is built from the same texts the card shows, the person's and the number included,
    // so the two agree. An item the title does not have counts as empty.
    const QString strContent = CCodeContent::Build(code, [&](const QString& strItem) {
        const CItemDesign* pItem = title.FindItem(strItem);
        if (!pItem)
            return QString();
        QString strText = CardText(*pItem);
        if (strItem == SerialItemName()) {
            const int nAt = strText.indexOf(QStringLiteral("%i"));
            if (nAt >= 0)
                strText.replace(nAt, 2, QString::number(nSerial));
        }
        return strText;
    });
    // Content that cannot be encoded gives no grid, and the code is left out.
    const CModuleGrid* pGrid = CodeGrid(strContent, code.eLevel);
    if (!pGrid)
        return;
    pDC->DrawModules(ToInt(std::int64_t(x) + code.nX), ToInt(std::int64_t(y) - code.nY), code.nSize,
                     *pGrid);
}

// The pointer leads into the cache and holds only until the next call, which may insert or clear;
// use it at once. The level is part of the key because the same content gives another grid at
// another level.
const CModuleGrid* CCardSheet::CodeGrid(const QString& strContent, ECodeLevel eLevel) {
    const QString strKey = CodeLevelName(eLevel) + QLatin1Char(':') + strContent;
    auto it = m_codeGrids.constFind(strKey);
    if (it != m_codeGrids.constEnd())
        return it->nModules > 0 ? &*it : nullptr;
    // Numbered or merged cards each have their own code: keep only the latest few.
    if (m_codeGrids.size() >= 256)
        m_codeGrids.clear();
    CModuleGrid grid;
    // A failure is stored as a grid without modules, so the same content is not encoded again for
    // each card.
    if (CQrCode::Encode(strContent, eLevel, &grid) != EQrResult::Ok)
        grid = CModuleGrid();
    it = m_codeGrids.insert(strKey, grid);
    return it->nModules > 0 ? &*it : nullptr;
}

// False only when the card's number is past the maximum, which tells DrawCard to stop. An item
// without text draws nothing and returns true.
bool CCardSheet::DrawItem(CDC* pDC, int x, int y, const CItemDesign& item) {
    QString strText = CardText(item);
    if (item.strName == SerialItemName()) {
        // An empty serial text takes no number, so the next card gets the one this card would have
        // had.
        if (strText.isEmpty())
            return true;
        const int nAt = strText.indexOf(QStringLiteral("%i"));
        if (nAt >= 0) {
            strText.replace(nAt, 2, QString::number(m_nSerial));
            // With a maximum of 100 the card numbered 100 is drawn and leaves 101 behind; the next
            // numbered card stops here, and the number does not grow further.
            if (m_nSerial > m_nSerialMax)
                return false;
            if (!m_bSerialFixed)
                ++m_nSerial;
        }
    }
    if (strText.isEmpty())
        return true;

    CFont font;
    CFont* pOldFont = nullptr;
    if (item.bFont) {
        font.CreateFontIndirect(&item.lf);
        pOldFont = pDC->SelectObject(&font);
    }
    pDC->SetMapMode(MM_LOENGLISH);
    pDC->SetTextColor(item.color);
    pDC->TextOut(ToInt(std::int64_t(x) + item.nX), ToInt(std::int64_t(y) - item.nY), strText);
    // The device's own font goes back before this one is deleted, as a font still selected must
    // not be.
    if (item.bFont)
        pDC->SelectObject(pOldFont);
    pDC->SetMapMode(kDrawMapMode);
    // Black again, so that an item's colour does not carry over to what is drawn next.
    pDC->SetTextColor(RGB(0, 0, 0));
    font.DeleteObject();
    return true;
}

void CCardSheet::DrawDecorationLine(CDC* pDC, int x, int y, const CLineDesign& line) {
    if (line.IsEmpty())
        return;
    // The pen lives for this one line and is taken out of the device before it is deleted.
    CPen pen(PS_SOLID, line.nWidth, line.color);
    CPen* pOld = pDC->SelectObject(&pen);
    pDC->MoveTo(ToInt(std::int64_t(x) + line.nStartX), ToInt(std::int64_t(y) - line.nStartY));
    pDC->LineTo(ToInt(std::int64_t(x) + line.nEndX), ToInt(std::int64_t(y) - line.nEndY));
    pDC->SelectObject(pOld);
    pen.DeleteObject();
}

// Measures the title's text as written, with "%i" still in it.
int CCardSheet::MeasureItemText(CDC* pDC, const CItemDesign& item) {
    return MeasureItemExtent(pDC, item, item.strText).cx;
}

// The hit test takes its boxes from here, so this has to pick the font and the map mode as
// DrawItem does, or the frame would not fit the text.
CSize CCardSheet::MeasureItemExtent(CDC* pDC, const CItemDesign& item, const QString& strText) {
    CFont font;
    // Without a font the DC's own font measures.
    if (item.bFont)
        font.CreateFontIndirect(&item.lf);
    if (strText.isEmpty())
        return {0, 0};
    pDC->SetMapMode(MM_LOENGLISH);
    CFont* pOldFont = item.bFont ? pDC->SelectObject(&font) : nullptr;
    // One line from the left edge of an empty rectangle, every character as printed.
    const CSize size = pDC->GetTextExtent(strText);
    pDC->SetMapMode(kDrawMapMode);
    if (item.bFont)
        pDC->SelectObject(pOldFont);
    font.DeleteObject();
    return size;
}

// An empty answer means that all of it fits. The front is checked first; the back only when the
// job has one and the printer's paper box is known, as its mirroring depends on that.
QString CCardSheet::GetPrintAreaProblem(const QSizeF& sizeSurfaceInches, const CPrintInfo* pInfo) {
    ReadDesign();
    const QString strFront = FrontAreaProblem(sizeSurfaceInches);
    if (!strFront.isEmpty() || m_printSides.eSides == ESides::Front || !pInfo ||
        pInfo->m_rectPaper.left == pInfo->m_rectPaper.right)
        return strFront;
    return BackAreaProblem(sizeSurfaceInches, pInfo->m_rectPaper);
}

QString CCardSheet::BackAreaProblem(const QSizeF& sizeSurfaceInches, const CRect& rcPaper) {
    const CCardLayout& layout = m_design.layout;
    const std::int64_t nColumns = m_bSingleCard ? 1 : std::max(layout.nColumns, 1);
    const std::int64_t nRows = m_bSingleCard ? 1 : layout.nLines;
    if (nRows <= 0)
        return {};
    // BackGrid mirrors within m_rcPaper, so it is set before the grid is taken.
    m_rcPaper = rcPaper;
    const CCardGrid grid = BackGrid();
    const std::int64_t nAreaWidth = std::llround(sizeSurfaceInches.width() * 100);
    const std::int64_t nAreaHeight = std::llround(sizeSurfaceInches.height() * 100);
    // A unit is a hundredth of an inch, 0.254 mm: 20 units read "5.1".
    auto mm = [](std::int64_t nUnits) { return QString::number(double(nUnits) * 0.254, 'f', 1); };
    auto back = [](const QString& strProblem) {
        return LoadResString(IDS_PRINT_BACK_OFF).arg(strProblem);
    };
    // The cards' extent on the back page, and the columns and rows as the back page has them
    // from its left and top.
    const std::int64_t xA = grid.nX0;
    const std::int64_t xB = grid.nX0 + (nColumns - 1) * grid.nStepX;
    const std::int64_t nLeft = std::min(xA, xB);
    const std::int64_t nRight = std::max(xA, xB) + layout.nWidth;
    // Turned round so that distances run down from the top, like the surface's height.
    const std::int64_t yA = -grid.nY0;
    const std::int64_t yB = -(grid.nY0 + (nRows - 1) * grid.nStepY);
    const std::int64_t nTop = std::min(yA, yB);
    const std::int64_t nBottom = std::max(yA, yB) + layout.nHeight;
    if (nLeft < 0)
        return back(LoadResString(IDS_PRINT_OFF_LEFT).arg(QString::number(1), mm(-nLeft)));
    if (nTop < 0)
        return back(LoadResString(IDS_PRINT_OFF_TOP).arg(QString::number(1), mm(-nTop)));
    if (nRight > nAreaWidth)
        return back(LoadResString(IDS_PRINT_OFF_RIGHT)
                        .arg(QString::number(nColumns), mm(nRight - nAreaWidth)));
    if (nBottom > nAreaHeight)
        return back(LoadResString(IDS_PRINT_OFF_BOTTOM)
                        .arg(QString::number(nRows), mm(nBottom - nAreaHeight)));
    return {};
}

QString CCardSheet::FrontAreaProblem(const QSizeF& sizeSurfaceInches) {
    const CCardLayout& layout = m_design.layout;
    const std::int64_t nGap = layout.nGap;
    const std::int64_t nGapLR = layout.nGapLR;
    const std::int64_t nTop = layout.nTop;
    const std::int64_t nLeft = layout.nLeft;
    const std::int64_t nColumns = m_bSingleCard ? 1 : std::max(layout.nColumns, 1);
    const std::int64_t nRows = m_bSingleCard ? 1 : layout.nLines;
    const std::int64_t nAreaWidth = std::llround(sizeSurfaceInches.width() * 100);
    const std::int64_t nAreaHeight = std::llround(sizeSurfaceInches.height() * 100);
    auto mm = [](std::int64_t nUnits) { return QString::number(double(nUnits) * 0.254, 'f', 1); };
    // Card (r, c) spans nLeft + 5 + c * step ... + width across, and nTop - 5 + r * step ...
    // + height down from the printable area's corner.
    if (nRows > 0) {
        if (nLeft + 5 < 0)
            return LoadResString(IDS_PRINT_OFF_LEFT).arg(QString::number(1), mm(-(nLeft + 5)));
        if (nTop - 5 < 0)
            return LoadResString(IDS_PRINT_OFF_TOP).arg(QString::number(1), mm(-(nTop - 5)));
    }
    const std::int64_t nStepX = std::int64_t(layout.nWidth) + nGapLR;
    // Goes column by column so that the message can name the first one that is off. With left 35,
    // width 358, no gap and an area of 700, column 2 ends at 756, which is 56 units or 14.2 mm too
    // far.
    for (std::int64_t c = 0; c < nColumns && nRows > 0; ++c) {
        const std::int64_t nRight = nLeft + 5 + c * nStepX + layout.nWidth;
        if (nRight > nAreaWidth)
            return LoadResString(IDS_PRINT_OFF_RIGHT)
                .arg(QString::number(c + 1), mm(nRight - nAreaWidth));
    }
    const std::int64_t nStepY = std::int64_t(layout.nHeight) + nGap;
    for (std::int64_t r = 0; r < nRows; ++r) {
        const std::int64_t nBottom = nTop - 5 + r * nStepY + layout.nHeight;
        if (nBottom > nAreaHeight)
            return LoadResString(IDS_PRINT_OFF_BOTTOM)
                .arg(QString::number(r + 1), mm(nBottom - nAreaHeight));
    }
    return {};
}

std::int64_t CCardSheet::CardsPerJobPage() const {
    return CardsPerJobPage(m_bSingleCard);
}

// The caller says whether single cards count, because the window numbers its pages by whole sheets
// even while it shows one card.
std::int64_t CCardSheet::CardsPerJobPage(bool bSingleCard) const {
    if (bSingleCard)
        return 1;
    return CardsPerPage(m_design.layout.nColumns, m_design.layout.nLines);
}

bool CCardSheet::OnPreparePrinting(CPrintInfo* pInfo) {
    ReadDesign();
    int nMaxPage = m_design.title.nMaxPage;
    if (m_pMerge) {
        // The pages the list's cards fill, the last one in part.
        TakeMergeJob();
        const std::int64_t nPerPage = CardsPerJobPage();
        const std::int64_t nCards = m_mergeJob.GetCardCount();
        // A job without cards has no page to print.
        if (nCards == 0)
            return false;
        // Rounded up: 25 cards at 10 to a page need 3 pages. A layout that holds no cards gives
        // one page instead of a division by zero.
        nMaxPage = nPerPage > 0
                       ? int(std::min<std::int64_t>((nCards + nPerPage - 1) / nPerPage, INT32_MAX))
                       : 1;
    }
    // Below 1 the page range would be empty; one page is printed instead.
    nMaxPage = std::max(nMaxPage, 1);
    pInfo->m_eDuplex = CPrintInfo::EDuplex::AsChosen;
    if (m_printSides.eSides == ESides::Duplex) {
        // Each sheet prints its front and its back, on both faces of one paper.
        nMaxPage = int(std::min<std::int64_t>(std::int64_t(nMaxPage) * 2, INT32_MAX - 1));
        pInfo->m_eDuplex = m_printSides.eFlip == EFlip::LongEdge ? CPrintInfo::EDuplex::LongEdge
                                                                 : CPrintInfo::EDuplex::ShortEdge;
    }
    pInfo->SetMaxPage(nMaxPage);
    // When this fails there is no job, and the range must not be touched.
    if (!DoPreparePrinting(pInfo))
        return false;
    if (m_printSides.eSides == ESides::Duplex) {
        // The printer puts pages 1 and 2, 3 and 4 … on one paper: a range of whole papers,
        // or a back would print on the face of the next one.
        int nFrom = pInfo->GetFromPage();
        int nTo = pInfo->GetToPage();
        // Pages 2 to 3 become 1 to 4: down to the front of the first paper, up to the back of the
        // last. The range is set only if that changed it.
        if (nFrom % 2 == 0)
            --nFrom;
        if (nTo % 2 == 1 && nTo < nMaxPage)
            ++nTo;
        if (nFrom != pInfo->GetFromPage() || nTo != pInfo->GetToPage())
            pInfo->SetPageRange(nFrom, nTo);
    }
    return true;
}

// Says which side a page of the job shows. In a duplex job the even pages are backs; in the Back
// and Manual jobs each page is one.
bool CCardSheet::IsBackPage(int nPage) const {
    switch (m_printSides.eSides) {
    case ESides::Front:
        return false;
    case ESides::Back:
    case ESides::Manual:
        return true;
    case ESides::Duplex:
        return nPage % 2 == 0;
    }
    return false;
}

// Pages 1 and 2 are sheet 1 of a duplex job, 3 and 4 sheet 2. Both faces thus start from the same
// number and the same person, which is what makes a back match its front.
int CCardSheet::SheetOfPage(int nPage) const {
    if (m_printSides.eSides == ESides::Duplex)
        return (std::max(nPage, 1) + 1) / 2;
    return nPage;
}

void CCardSheet::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
    ReadDesign();
    const int nSheet = SheetOfPage(pInfo->m_nCurPage);
    // DrawSheet sets the number itself only for the window, so a printed page needs it beforehand.
    SetSerial(SerialBase(nSheet), m_design.title.serial.nMax);
    m_nPrintPage = nSheet;
    m_bBackPage = IsBackPage(pInfo->m_nCurPage);
    // Without a paper box the drawing area serves for mirroring the back.
    m_rcPaper = pInfo->m_rectPaper.left != pInfo->m_rectPaper.right ? pInfo->m_rectPaper
                                                                    : pInfo->m_rectDraw;
    DrawSheet(pDC);
    // Off again, as the texts looked up between pages belong to the fronts.
    m_bBackPage = false;
    pInfo->m_bContinuePrinting = pInfo->GetMaxPage() > pInfo->m_nCurPage;
}

// For one page, by the titles alone. Four rows of three columns hold 8 cards of the first title
// and 4 of the second: 12 numbers if both are numbered, 8 if only the first is.
std::int64_t CCardSheet::NumberedCardsPerSheet(bool bSingleCard) const {
    int nColumns = m_design.layout.nColumns;
    int nRows = m_design.layout.nLines;
    if (bSingleCard) {
        nColumns = 1;
        nRows = 1;
    }
    if (nRows <= 0)
        return 0;
    const std::int64_t nCols = std::max(nColumns, 1);
    const std::int64_t nA = (nCols + 1) / 2;
    const std::int64_t nB = nCols / 2;
    return std::int64_t(nRows) *
           ((m_design.title.IsNumbered() ? nA : 0) + (m_design.title2.IsNumbered() ? nB : 0));
}

// For callers outside a drawing: it reads the design first, while SerialBase takes the one already
// held.
int CCardSheet::SerialBaseForPage(int nPage) {
    ReadDesign();
    return SerialBase(nPage);
}

int CCardSheet::SerialBase(int nPage) const {
    return SerialBase(nPage, m_bSingleCard);
}

// The first number on a page, found by skipping those of the pages before. With ten numbered cards
// to a sheet, page 3 starts 20 numbers after the initial one. A page below 1 counts as the first.
int CCardSheet::SerialBase(int nPage, bool bSingleCard) const {
    const std::int64_t nInitial = m_design.title.serial.nInitial;
    const std::int64_t nMax = m_design.title.serial.nMax;
    const std::int64_t nPagesBefore = std::max(nPage, 1) - 1;
    if (m_pMerge && !m_mergeNumberedEnds.empty()) {
        // The people's serial cells decide which cards number: count them on the pages before.
        return int(AdvanceSerial(nInitial, nMax,
                                 NumberedMergeCards(nPagesBefore * CardsPerJobPage(bSingleCard))));
    }
    return int(AdvanceSerial(nInitial, nMax, nPagesBefore * NumberedCardsPerSheet(bSingleCard)));
}

// Never less than 1, so that the window has a page to show even for an empty list or a layout
// without cards.
int CCardSheet::GetScreenPageCount() const {
    if (!m_pMerge)
        return std::max(m_design.title.nMaxPage, 1);
    const std::int64_t nPerPage = CardsPerJobPage(false);
    const std::int64_t nCards = m_mergeJob.GetCardCount();
    if (nPerPage <= 0 || nCards <= 0)
        return 1;
    return int(std::min<std::int64_t>((nCards + nPerPage - 1) / nPerPage, INT32_MAX));
}

// Limited at each reading, because the page count changes with the design and the list.
int CCardSheet::GetScreenPage() const {
    return std::clamp(m_nScreenPage, 1, GetScreenPageCount());
}

void CCardSheet::SetScreenPage(int nPage) {
    // Only the lower limit is applied here; GetScreenPage sees to the upper one.
    m_nScreenPage = std::max(nPage, 1);
}

std::int64_t CCardSheet::CardAt(const CPoint& pt) const {
    const CCardLayout& layout = m_design.layout;
    const std::int64_t nColumns = m_bSingleCard ? 1 : std::max(layout.nColumns, 1);
    const std::int64_t nRows = m_bSingleCard ? 1 : layout.nLines;
    const std::int64_t nStepX = std::int64_t(layout.nWidth) + layout.nGapLR;
    const std::int64_t nStepY = std::int64_t(layout.nHeight) + layout.nGap;
    const std::int64_t dx = std::int64_t(pt.x) - (std::int64_t(layout.nLeft) + 5);
    // Counted down from the first card's top edge, so that rows grow with it as columns do with
    // dx.
    const std::int64_t dy = (SheetTopY(layout) + 5) - pt.y;
    // A point before the first card would be rounded towards zero and taken for row or column 0,
    // and a step of zero cannot be divided by.
    if (dx < 0 || dy < 0 || nStepX <= 0 || nStepY <= 0)
        return -1;
    // With cards 358 wide and a step of 368, dx = 365 gives column 0 but lies 7 units past that
    // card's edge, so it is in the gap.
    const std::int64_t c = dx / nStepX;
    const std::int64_t r = dy / nStepY;
    // The gaps belong to no card.
    if (c >= nColumns || r >= nRows || dx - c * nStepX > layout.nWidth ||
        dy - r * nStepY > layout.nHeight)
        return -1;
    return r * nColumns + c;
}

// Draws the whole page with the wanted card's corner at the device's origin, so its number and
// person come out as in print. The settings changed for this are put back at the end.
void CCardSheet::DrawCardAlone(CDC* pDC, int nPage, std::int64_t nPosition) {
    ReadDesign();
    const CCardDesign design = m_design;
    const QString strLastTitle = m_strLastTitle;
    const bool bSingleCard = m_bSingleCard;
    const int nPrintPage = m_nPrintPage;
    // The page as it prints, without the cut lines and marks along the card's edges; the
    // device shows the card alone.
    m_bSingleCard = false;
    // Turns off the crop marks too, as DrawSheet draws those only where cut lines are allowed. It
    // lasts because DrawSheet does not read the design again.
    m_design.title.bNoCutLine = true;
    const CCardLayout& layout = m_design.layout;
    const std::int64_t nColumns = std::max(layout.nColumns, 1);
    // Position 7 on a sheet of three columns is row 2, column 1, both from 0.
    const std::int64_t r = nPosition / nColumns;
    const std::int64_t c = nPosition % nColumns;
    const std::int64_t x =
        std::int64_t(layout.nLeft) + 5 + c * (std::int64_t(layout.nWidth) + layout.nGapLR);
    const std::int64_t y = SheetTopY(layout) + 5 - r * (std::int64_t(layout.nHeight) + layout.nGap);
    pDC->SetMapMode(kDrawMapMode);
    pDC->SetWindowOrg(ToInt(x), ToInt(y));
    // Makes DrawSheet take the page from m_nPrintPage and keep the number set below, instead of
    // using the window's page.
    pDC->SetPrinting(true);
    m_nPrintPage = std::max(nPage, 1);
    SetSerial(SerialBase(m_nPrintPage), m_design.title.serial.nMax);
    DrawSheet(pDC);
    m_design = design;
    m_strLastTitle = strLastTitle;
    m_bSingleCard = bSingleCard;
    m_nPrintPage = nPrintPage;
}
