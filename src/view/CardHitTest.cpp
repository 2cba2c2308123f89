/*
 * Works the sheet's drawing backwards, from a point to the card and the element that ink there
 * belongs to. CardAt finds row and column by arithmetic on the layout, and HitOnCard then tries
 * that card's elements from the topmost layer down. The box functions go the other way, from a hit
 * to the place the sheet draws it, and HitOnCard relies on them, so a change in the drawing order
 * or in the placing of elements has to be made here as well. Offsets in the design run down from
 * the card's corner while y runs up, which is why they are subtracted.
 */
#include "view/CardHitTest.h"

#include "settings/ItemNames.h"
#include "view/CardSheet.h"

#include <algorithm>
#include <cmath>

namespace {

// Holds a 64-bit sum at the ends of the int range instead of letting it wrap to the other side of
// the sheet.
int ToInt(std::int64_t n) {
    return int(std::clamp<std::int64_t>(n, INT32_MIN, INT32_MAX));
}

// With y running up, top is the larger value. All four edges count as inside, so even an empty box
// holds its own corner; callers must rule out elements without a size first.
bool Contains(const CRect& rc, const CPoint& pt, int nSlop) {
    return pt.x >= rc.left - nSlop && pt.x <= rc.right + nSlop && pt.y <= rc.top + nSlop &&
           pt.y >= rc.bottom - nSlop;
}

double Distance(double x1, double y1, double x2, double y2) {
    return std::hypot(x2 - x1, y2 - y1);
}

// From pt to the segment (x1, y1)-(x2, y2).
double DistanceToSegment(const CPoint& pt, double x1, double y1, double x2, double y2) {
    // t is how far along the segment the nearest point lies, held to 0..1 so that the ends are not
    // passed. For (0, 0)-(10, 0) and the point (15, 3), t is 1.5, cut to 1, and the distance is
    // that to (10, 0), about 5.8.
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double dLength2 = dx * dx + dy * dy;
    double t = 0;
    // Two ends at one place would divide by zero; t stays 0 and the distance is that to the single
    // point.
    if (dLength2 > 0)
        t = std::clamp(((pt.x - x1) * dx + (pt.y - y1) * dy) / dLength2, 0.0, 1.0);
    return Distance(pt.x, pt.y, x1 + t * dx, y1 + t * dy);
}

// The row or column whose span [start, start + nSize] holds n, the cards starting nStep apart
// from nFirst (nStep may be negative: rows go down); -1 for none.
std::int64_t IndexAt(std::int64_t n, std::int64_t nFirst, std::int64_t nStep, std::int64_t nSize,
                     std::int64_t nCount) {
    if (nCount <= 0)
        return -1;
    auto holds = [&](std::int64_t i) {
        const std::int64_t nStart = nFirst + i * nStep;
        return nStep >= 0 ? n >= nStart && n <= nStart + nSize : n <= nStart && n >= nStart - nSize;
    };
    // With no step all the cards lie on one another, and the division below is not possible; the
    // first stands for them.
    if (nStep == 0)
        return holds(0) ? 0 : -1;
    // Cards may overlap when the gap is negative: the later one is drawn on top.
    const double d = double(n - nFirst) / double(nStep);
    // The neighbours of the guess are tried too. With first 5, step 90, size 100 and two cards, n
    // = 187 guesses 2, which does not exist, but card 1 spans 95 to 195 and is returned. With step
    // 110, n = 108 falls between 105 and 115 and gives -1.
    const std::int64_t nGuess = std::int64_t(std::floor(d));
    for (std::int64_t i = nGuess + 1; i >= nGuess - 1; --i) {
        if (i >= 0 && i < nCount && holds(i))
            return i;
    }
    return -1;
}

} // namespace

// The design is held by reference and the device by pointer, so both must outlive this object.
// Without a device the items have no boxes and cannot be hit.
CCardHitTest::CCardHitTest(const CCardDesign& design, bool bSingleCard, CDC* pDC)
    : m_design(design), m_bSingleCard(bSingleCard), m_pDC(pDC) {}

CPoint CCardHitTest::CardOrigin(std::int64_t nRow, std::int64_t nColumn) const {
    return {ToInt(CardLeftX(m_design.layout, nColumn)), ToInt(CardTopY(m_design.layout, nRow))};
}

const CTitleDesign& CCardHitTest::TitleOf(const CCardHit& hit) const {
    return hit.bSecond ? m_design.title2 : m_design.title;
}

CCardHit CCardHitTest::CardAt(const CPoint& pt) const {
    const CCardLayout& layout = m_design.layout;
    // The sheet draws column 0 whatever the count says.
    const std::int64_t nColumns = m_bSingleCard ? 1 : std::max(layout.nColumns, 1);
    const std::int64_t nRows = m_bSingleCard ? 1 : layout.nLines;
    const std::int64_t nStepX = std::int64_t(layout.nWidth) + layout.nGapLR;
    const std::int64_t nStepY = std::int64_t(layout.nHeight) + layout.nGap;
    CCardHit hit;
    const std::int64_t nColumn =
        IndexAt(pt.x, CardLeftX(layout, 0), nStepX, layout.nWidth, nColumns);
    // The step is negative because rows go down. The row count is not raised to 1 as the column
    // count is: a layout without rows has no card to hit.
    const std::int64_t nRow = IndexAt(pt.y, CardTopY(layout, 0), -nStepY, layout.nHeight, nRows);
    if (nColumn < 0 || nRow < 0)
        return hit;
    hit.nRow = nRow;
    hit.nColumn = nColumn;
    // Columns counted from 0 alternate between the two titles, starting with the first.
    hit.bSecond = nColumn % 2 == 1;
    return hit;
}

// Looks only at the card under the point, so the part of an element that reaches out over another
// card or a gap is not picked there.
CCardHit CCardHitTest::HitTest(const CPoint& pt, int nSlop) const {
    const CCardHit card = CardAt(pt);
    if (!card.IsCard())
        return card;
    return HitOnCard(card, pt, nSlop);
}

std::int64_t CCardHitTest::CardSerial(const CCardHit& card) const {
    const CTitleDesign& title = TitleOf(card);
    if (!title.IsNumbered())
        return -1;
    const std::int64_t nColumns = m_bSingleCard ? 1 : std::max(m_design.layout.nColumns, 1);
    const bool bFirst = m_design.title.IsNumbered();
    const bool bSecond = m_design.title2.IsNumbered();
    // Even columns show the first title, odd ones the second; the screen numbers row by row.
    auto numbered = [&](std::int64_t nCount) {
        return (bFirst ? (nCount + 1) / 2 : 0) + (bSecond ? nCount / 2 : 0);
    };
    const std::int64_t nBase = m_nSerialBase.value_or(m_design.title.serial.nInitial);
    return nBase + card.nRow * numbered(nColumns) + numbered(card.nColumn);
}

QString CCardHitTest::TextOf(const CCardHit& card, const CItemDesign& item) const {
    if (!m_fnText)
        return item.strText;
    // The position runs over the page row by row, with the same column count as CardAt, or the
    // source would give another card's text.
    const std::int64_t nColumns = m_bSingleCard ? 1 : std::max(m_design.layout.nColumns, 1);
    return m_fnText(card.nRow * nColumns + card.nColumn, item);
}

CRect CCardHitTest::ItemRect(const CCardHit& card, int nIndex) const {
    const CTitleDesign& title = TitleOf(card);
    if (nIndex < 0 || size_t(nIndex) >= title.items.size() || !m_pDC)
        return {};
    const CItemDesign& item = title.items[size_t(nIndex)];
    const std::int64_t nSerial = CardSerial(card);
    // Past the last number the card stops at its serial item, the first one.
    if (nSerial > m_design.title.serial.nMax)
        return {};
    QString strText = TextOf(card, item);
    if (item.strName == SerialItemName()) {
        const int nAt = strText.indexOf(QStringLiteral("%i"));
        if (nAt >= 0)
            strText.replace(nAt, 2, QString::number(nSerial));
    }
    if (strText.isEmpty())
        return {};
    // For a card at (100, -100), an item at 10 right and 20 down with a text of 60 by 15 gives
    // left 110, top -120, right 170 and bottom -135.
    const CPoint ptCard = CardOrigin(card.nRow, card.nColumn);
    const CSize size = CCardSheet::MeasureItemExtent(m_pDC, item, strText);
    const int nLeft = ToInt(std::int64_t(ptCard.x) + item.nX);
    const int nTop = ToInt(std::int64_t(ptCard.y) - item.nY);
    return {nLeft, nTop, ToInt(std::int64_t(nLeft) + size.cx), ToInt(std::int64_t(nTop) - size.cy)};
}

// The index is checked against the title's list for each kind, so a hit kept while the design lost
// elements gives an empty box.
CRect CCardHitTest::ElementRect(const CCardHit& hit) const {
    if (!hit.IsCard() || hit.nIndex < 0)
        return {};
    const CTitleDesign& title = TitleOf(hit);
    const CPoint ptCard = CardOrigin(hit.nRow, hit.nColumn);
    const std::int64_t x = ptCard.x;
    const std::int64_t y = ptCard.y;
    switch (hit.eKind) {
    case EHitKind::Item:
        return ItemRect(hit, hit.nIndex);
    case EHitKind::Line: {
        if (size_t(hit.nIndex) >= title.lines.size())
            return {};
        const CLineDesign& line = title.lines[size_t(hit.nIndex)];
        // The smaller offset down is the higher place, so the minimum makes the top. A level or
        // upright line gives a box without height or width.
        return {ToInt(x + std::min(line.nStartX, line.nEndX)),
                ToInt(y - std::min(line.nStartY, line.nEndY)),
                ToInt(x + std::max(line.nStartX, line.nEndX)),
                ToInt(y - std::max(line.nStartY, line.nEndY))};
    }
    case EHitKind::Picture: {
        if (size_t(hit.nIndex) >= title.pictures.size())
            return {};
        const CPictureDesign& picture = title.pictures[size_t(hit.nIndex)];
        return {ToInt(x + picture.nX), ToInt(y - picture.nY),
                ToInt(x + picture.nX + picture.nWidth), ToInt(y - picture.nY - picture.nHeight)};
    }
    case EHitKind::Code: {
        if (size_t(hit.nIndex) >= title.codes.size())
            return {};
        const CCodeDesign& code = title.codes[size_t(hit.nIndex)];
        return {ToInt(x + code.nX), ToInt(y - code.nY), ToInt(x + code.nX + code.nSize),
                ToInt(y - code.nY - code.nSize)};
    }
    case EHitKind::None:
        break;
    }
    return {};
}

CCardHit CCardHitTest::HitOnCard(const CCardHit& card, const CPoint& pt, int nSlop) const {
    const CTitleDesign& title = TitleOf(card);
    const CPoint ptCard = CardOrigin(card.nRow, card.nColumn);
    CCardHit hit = card;
    // Each try overwrites the one shared hit, also when the point then misses. That is why the
    // ends of this method that find nothing return card and not hit.
    auto found = [&](EHitKind eKind, int nIndex, EHitPart ePart = EHitPart::Whole) {
        hit.eKind = eKind;
        hit.nIndex = nIndex;
        hit.ePart = ePart;
        return hit;
    };
    // From the top of the drawing down: the codes, the pictures over the texts, then the lines
    // (thin, so before the texts they may be under), the texts, the pictures under them.
    for (int i = int(title.codes.size()) - 1; i >= 0; --i) {
        if (title.codes[size_t(i)].nSize > 0 &&
            Contains(ElementRect(found(EHitKind::Code, i)), pt, 0))
            return hit;
    }
    auto pictureAt = [&](bool bOver) {
        for (int i = int(title.pictures.size()) - 1; i >= 0; --i) {
            const CPictureDesign& picture = title.pictures[size_t(i)];
            if (picture.bOver != bOver || picture.nWidth <= 0 || picture.nHeight <= 0)
                continue;
            if (Contains(ElementRect(found(EHitKind::Picture, i)), pt, 0))
                return i;
        }
        return -1;
    };
    // A card past the last number draws the pictures under its texts alone.
    const bool bStopped = CardSerial(card) > m_design.title.serial.nMax;
    // DrawCard leaves such a card at its serial item. Lines drawn after the texts are then
    // missing, but lines under the texts are already there, so in that mode the search goes on to
    // them.
    if (bStopped && !m_design.bLinesUnderTexts) {
        if (const int i = pictureAt(false); i >= 0)
            return found(EHitKind::Picture, i);
        return card;
    }
    if (const int i = pictureAt(true); !bStopped && i >= 0)
        return found(EHitKind::Picture, i);
    // An end before any line's body, so that two lines that meet can be pulled apart.
    for (int i = int(title.lines.size()) - 1; i >= 0; --i) {
        const CLineDesign& line = title.lines[size_t(i)];
        if (line.IsEmpty())
            continue;
        // A thick line is caught over its whole width, a thin one within the slop: width 10 and
        // slop 3 reach 5 units from the middle.
        const double dReach = std::max(double(nSlop), line.nWidth / 2.0);
        const double sx = double(ptCard.x) + line.nStartX;
        const double sy = double(ptCard.y) - line.nStartY;
        const double ex = double(ptCard.x) + line.nEndX;
        const double ey = double(ptCard.y) - line.nEndY;
        const double dStart = Distance(pt.x, pt.y, sx, sy);
        const double dEnd = Distance(pt.x, pt.y, ex, ey);
        // When both ends are in reach the nearer one is taken, and the start when they are equally
        // near.
        if (std::min(dStart, dEnd) <= dReach)
            return found(EHitKind::Line, i, dEnd < dStart ? EHitPart::End : EHitPart::Start);
    }
    for (int i = int(title.lines.size()) - 1; i >= 0; --i) {
        const CLineDesign& line = title.lines[size_t(i)];
        if (line.IsEmpty())
            continue;
        const double dReach = std::max(double(nSlop), line.nWidth / 2.0);
        if (DistanceToSegment(pt, double(ptCard.x) + line.nStartX, double(ptCard.y) - line.nStartY,
                              double(ptCard.x) + line.nEndX,
                              double(ptCard.y) - line.nEndY) <= dReach)
            return found(EHitKind::Line, i);
    }
    // Later items are drawn over earlier ones.
    for (int i = int(title.items.size()) - 1; i >= 0; --i) {
        // An item that draws nothing has an empty box at (0, 0), which Contains would still find
        // at that very point; the width test keeps it out.
        const CRect rc = ItemRect(card, i);
        if (rc.right > rc.left && Contains(rc, pt, 0))
            return found(EHitKind::Item, i);
    }
    if (const int i = pictureAt(false); i >= 0)
        return found(EHitKind::Picture, i);
    return card;
}
