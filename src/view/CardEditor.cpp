/*
 * Picks the card element under a point, moves it by dragging or in small steps, and writes the
 * changed coordinates to the profile. Select hit-tests the point and starts a drag at once; DragTo
 * only updates m_placeDrag, ApplyDrag shows that place in a design, and EndDrag stores it or
 * CancelDrag drops it. Nudge needs no drag and writes straight away. The selection keeps no
 * pointer into a design: title name, hit and index find the element again.
 */
#include "view/CardEditor.h"

#include "gdi/DC.h"
#include "res/Resource.h"
#include "res/ResourceIds.h"
#include "settings/ItemNames.h"
#include "settings/ProfileKeys.h"
#include "settings/ProfileStore.h"

#include <algorithm>
#include <cmath>

namespace {

// The selection's colour: apart from the black of most cards and the red of the guide grid.
constexpr COLORREF kFrameColor = RGB(0, 102, 204);
// Handle size and the frame's distance from the element, in pixels.
constexpr double kHandlePixels = 5;
constexpr double kFramePixels = 2;

// Halves round away from zero, 2.5 to 3 and -2.5 to -3. The clamp bounds the value before the cast
// where long is wider than int.
int ToInt(double d) {
    return int(std::clamp<double>(std::lround(d), INT32_MIN, INT32_MAX));
}

} // namespace

// Select and Draw both prepare their hit test here, so an element is picked and framed by the same
// texts and serial base.
void CCardEditor::SetUp(CCardHitTest* pHitTest) const {
    pHitTest->SetTextSource(m_fnText);
    if (m_fnSerialBase)
        pHitTest->SetSerialBase(m_fnSerialBase());
}

// A miss leaves nothing selected, as the old selection is cleared first. After a hit the drag is
// already running, and Nudge does nothing until EndDrag or CancelDrag.
bool CCardEditor::Select(const CCardDesign& design, bool bSingleCard, CDC* pDC,
                         const QPointF& ptLogical, int nSlop, CProfileStore& profile) {
    Clear();
    CCardHitTest hitTest(design, bSingleCard, pDC);
    SetUp(&hitTest);
    // With y running up, floor and ceil go to the left and upper whole unit: (10.7, -20.3) is
    // tested as (10, -20).
    const CCardHit hit =
        hitTest.HitTest({int(std::floor(ptLogical.x())), int(std::ceil(ptLogical.y()))}, nSlop);
    if (hit.eKind == EHitKind::None)
        return false;
    m_hit = hit;
    const CTitleDesign& title = hitTest.TitleOf(hit);
    m_strTitle = title.strName;
    m_nCardWidth = design.layout.nWidth;
    m_nCardHeight = design.layout.nHeight;
    if (hit.eKind == EHitKind::Picture) {
        // The design keeps the pictures that have a file; their keys say which one it is.
        const QString& strSource = title.pictures[size_t(hit.nIndex)].strSource;
        // The first match wins, so of two numbers naming the same file the lower is taken. 0
        // stands for not found.
        for (int n = 1; n <= ProfileKeys::kPictureCount && m_nPictureKey == 0; ++n) {
            if (profile.GetProfileString(m_strTitle, ProfileKeys::kPictureFileKey.ForPicture(n),
                                         QString()) == strSource)
                m_nPictureKey = n;
        }
        // Without a number there are no keys to write a new place to, so the hit and title stored
        // above are dropped again.
        if (m_nPictureKey == 0) {
            Clear();
            return false;
        }
    }
    // ReadPlace finds the element through m_hit and m_strTitle, so both must be set by now.
    ReadPlace(design, &m_place);
    m_placeDrag = m_place;
    m_ptDragStart = ptLogical;
    m_bDragging = true;
    // A plain click stays below DragTo's threshold and so leaves nothing for EndDrag to write.
    m_bDragMoved = false;
    return true;
}

void CCardEditor::Clear() {
    m_hit = CCardHit();
    m_strTitle.clear();
    m_nPictureKey = 0;
    m_place = CPlace();
    m_placeDrag = CPlace();
    m_bDragging = false;
    m_nTenthsX = 0;
    m_nTenthsY = 0;
}

QString CCardEditor::GetItemName() const {
    return m_hit.eKind == EHitKind::Item ? ItemNames()[size_t(m_hit.nIndex)] : QString();
}

// Counts from 1, as the profile's line keys do; 0 when no line is selected.
int CCardEditor::GetLineNumber() const {
    return m_hit.eKind == EHitKind::Line ? m_hit.nIndex + 1 : 0;
}

QString CCardEditor::GetName() const {
    switch (m_hit.eKind) {
    case EHitKind::Item:
        return GetItemName();
    case EHitKind::Line: {
        const int nID = m_hit.ePart == EHitPart::Start ? IDS_EDIT_LINE_START
                        : m_hit.ePart == EHitPart::End ? IDS_EDIT_LINE_END
                                                       : IDS_EDIT_LINE;
        return LoadResString(nID).arg(GetLineNumber());
    }
    case EHitKind::Picture:
        return LoadResString(IDS_EDIT_PICTURE).arg(m_nPictureKey);
    case EHitKind::Code:
        return LoadResString(IDS_EDIT_CODE);
    case EHitKind::None:
        break;
    }
    return {};
}

// Comparing the name as well as the column gives null once the design shows another title there,
// rather than a wrong element.
const CTitleDesign* CCardEditor::FindTitle(const CCardDesign& design) const {
    if (!HasSelection())
        return nullptr;
    const CTitleDesign& title = m_hit.bSecond ? design.title2 : design.title;
    return title.strName == m_strTitle ? &title : nullptr;
}

// Reads the place in card units, y down. False means there is nothing to move: another title, an
// item without text, an empty line or an index past the list. *pPlace is then left as it was.
bool CCardEditor::ReadPlace(const CCardDesign& design, CPlace* pPlace) const {
    const CTitleDesign* pTitle = FindTitle(design);
    if (!pTitle)
        return false;
    const size_t i = size_t(m_hit.nIndex);
    CPlace place;
    switch (m_hit.eKind) {
    case EHitKind::Item:
        // Cards are numbered row by row: with 2 columns, row 3 and column 1 (both from 0) give
        // card 7. A column count of 0 is taken as 1, so the rows still get different numbers.
        if ((m_fnText ? m_fnText(m_hit.nRow * std::max(design.layout.nColumns, 1) + m_hit.nColumn,
                                 pTitle->items[i])
                      : pTitle->items[i].strText)
                .isEmpty())
            return false;
        place = {1, {pTitle->items[i].nX, 0}, {pTitle->items[i].nY, 0}};
        break;
    case EHitKind::Line: {
        // One end gives one point, so the other end stays put; the whole line gives two, start
        // first. WritePlace and ChangedEntries rely on that order.
        const CLineDesign& line = pTitle->lines[i];
        if (line.IsEmpty())
            return false;
        if (m_hit.ePart == EHitPart::Start)
            place = {1, {line.nStartX, 0}, {line.nStartY, 0}};
        else if (m_hit.ePart == EHitPart::End)
            place = {1, {line.nEndX, 0}, {line.nEndY, 0}};
        else
            place = {2, {line.nStartX, line.nEndX}, {line.nStartY, line.nEndY}};
        break;
    }
    case EHitKind::Picture:
        if (i >= pTitle->pictures.size())
            return false;
        place = {1, {pTitle->pictures[i].nX, 0}, {pTitle->pictures[i].nY, 0}};
        break;
    case EHitKind::Code:
        if (i >= pTitle->codes.size())
            return false;
        place = {1, {pTitle->codes[i].nX, 0}, {pTitle->codes[i].nY, 0}};
        break;
    case EHitKind::None:
        return false;
    }
    *pPlace = place;
    return true;
}

// The reverse of ReadPlace for the same hit. Pictures and codes are lists of varying length, so an
// index past the end writes nothing.
void CCardEditor::WritePlace(CTitleDesign* pTitle, const CPlace& place) const {
    const size_t i = size_t(m_hit.nIndex);
    switch (m_hit.eKind) {
    case EHitKind::Item:
        pTitle->items[i].nX = place.x[0];
        pTitle->items[i].nY = place.y[0];
        break;
    case EHitKind::Line: {
        CLineDesign& line = pTitle->lines[i];
        // Point 0 is the line's start for Start and Whole, but its end when only the end was
        // picked.
        if (m_hit.ePart != EHitPart::End) {
            line.nStartX = place.x[0];
            line.nStartY = place.y[0];
        }
        if (m_hit.ePart == EHitPart::End) {
            line.nEndX = place.x[0];
            line.nEndY = place.y[0];
        } else if (m_hit.ePart == EHitPart::Whole) {
            line.nEndX = place.x[1];
            line.nEndY = place.y[1];
        }
        break;
    }
    case EHitKind::Picture:
        if (i < pTitle->pictures.size()) {
            pTitle->pictures[i].nX = place.x[0];
            pTitle->pictures[i].nY = place.y[0];
        }
        break;
    case EHitKind::Code:
        if (i < pTitle->codes.size()) {
            pTitle->codes[i].nX = place.x[0];
            pTitle->codes[i].nY = place.y[0];
        }
        break;
    case EHitKind::None:
        break;
    }
}

// Changes the caller's design only, not the profile. Outside a drag, or while the place is
// unchanged, the design stays as it is.
void CCardEditor::ApplyDrag(CCardDesign* pDesign) const {
    if (!m_bDragging || m_placeDrag == m_place)
        return;
    // Both columns show the title when it is the second title too.
    for (CTitleDesign* pTitle : {&pDesign->title, &pDesign->title2}) {
        if (pTitle->strName == m_strTitle)
            WritePlace(pTitle, m_placeDrag);
    }
}

// Moves every point by the same step, so a line keeps its length and slope, and cuts the step
// where a point would leave the card. On a card 358 wide, ends at x 20 and 300 allow steps from
// -20 to +58.
CCardEditor::CPlace CCardEditor::MovePlace(const CPlace& place, int dx, int dy, int nWidth,
                                           int nHeight, bool* pbClamped) {
    std::int64_t nLowX = INT32_MIN, nHighX = INT32_MAX, nLowY = INT32_MIN, nHighY = INT32_MAX;
    for (int i = 0; i < place.nCount; ++i) {
        // A point already outside may stay or come back but not go further out: at x 400 on a
        // width of 358 the step runs from -400 to 0. As 0 is within each point's range, the low
        // bound can't pass the high one in std::clamp.
        nLowX = std::max<std::int64_t>(nLowX, std::min(0, -place.x[i]));
        nHighX = std::min<std::int64_t>(nHighX, std::max(0, nWidth - place.x[i]));
        nLowY = std::max<std::int64_t>(nLowY, std::min(0, -place.y[i]));
        nHighY = std::min<std::int64_t>(nHighY, std::max(0, nHeight - place.y[i]));
    }
    const std::int64_t nX = std::clamp<std::int64_t>(dx, nLowX, nHighX);
    const std::int64_t nY = std::clamp<std::int64_t>(dy, nLowY, nHighY);
    if (pbClamped)
        *pbClamped = nX != dx || nY != dy;
    CPlace moved = place;
    for (int i = 0; i < place.nCount; ++i) {
        moved.x[i] = int(place.x[i] + nX);
        moved.y[i] = int(place.y[i] + nY);
    }
    return moved;
}

// Lists only the coordinates that differ: a sideways move leaves the y entry alone, and no move
// gives an empty list. Both places must belong to the current hit, since keys and points are
// paired by index.
std::vector<std::pair<QString, QString>> CCardEditor::ChangedEntries(const CPlace& before,
                                                                     const CPlace& after) const {
    using namespace ProfileKeys;
    // The keys of each place: x then y.
    std::vector<std::pair<QString, QString>> keys;
    switch (m_hit.eKind) {
    case EHitKind::Item:
        keys = {{kItemXKey.ForItem(GetItemName()), kItemYKey.ForItem(GetItemName())}};
        break;
    case EHitKind::Line: {
        const int n = GetLineNumber();
        const std::pair<QString, QString> start{kLineStartXKey.ForLine(n),
                                                kLineStartYKey.ForLine(n)};
        const std::pair<QString, QString> end{kLineEndXKey.ForLine(n), kLineEndYKey.ForLine(n)};
        if (m_hit.ePart == EHitPart::Start)
            keys = {start};
        else if (m_hit.ePart == EHitPart::End)
            keys = {end};
        else
            keys = {start, end};
        break;
    }
    case EHitKind::Picture:
        // The number found by Select goes into the key; the index in the design's list may differ
        // from it.
        keys = {{kPictureXKey.ForPicture(m_nPictureKey), kPictureYKey.ForPicture(m_nPictureKey)}};
        break;
    case EHitKind::Code:
        keys = {{kQrXKey.strName, kQrYKey.strName}};
        break;
    case EHitKind::None:
        break;
    }
    std::vector<std::pair<QString, QString>> entries;
    for (int i = 0; i < after.nCount && i < int(keys.size()); ++i) {
        if (after.x[i] != before.x[i])
            entries.emplace_back(keys[size_t(i)].first, QString::number(after.x[i]));
        if (after.y[i] != before.y[i])
            entries.emplace_back(keys[size_t(i)].second, QString::number(after.y[i]));
    }
    return entries;
}

// Each call reckons from the drag's start and from m_place, not from the previous call. Rounding
// doesn't add up, and an element held at the edge follows the pointer again once it is back in
// range.
CCardEditor::EMove CCardEditor::DragTo(const QPointF& ptLogical) {
    if (!m_bDragging)
        return EMove::Nothing;
    // The threshold counts only until it is first passed; after that the element can be put back
    // close to its start.
    if (!m_bDragMoved && std::hypot(ptLogical.x() - m_ptDragStart.x(),
                                    ptLogical.y() - m_ptDragStart.y()) < m_dDragThreshold)
        return EMove::Nothing;
    m_bDragMoved = true;
    // The view's y runs up, the profile's down.
    const int dx = ToInt(ptLogical.x() - m_ptDragStart.x());
    // From y -50 to -62 the pointer went down by 12, so dy is 12.
    const int dy = ToInt(m_ptDragStart.y() - ptLogical.y());
    bool bClamped = false;
    CPlace moved = MovePlace(m_place, dx, dy, m_nCardWidth, m_nCardHeight, &bClamped);
    // A line whose four ends are 0 is no line; it stays where it was before.
    if (m_hit.eKind == EHitKind::Line && moved.nCount == 2 && moved.x[0] == 0 && moved.y[0] == 0 &&
        moved.x[1] == 0 && moved.y[1] == 0) {
        moved = m_placeDrag;
        bClamped = true;
    }
    m_placeDrag = moved;
    return bClamped ? EMove::Clamped : EMove::Moved;
}

// Nothing has been written during the drag, so resetting m_placeDrag undoes it. The selection
// stays.
void CCardEditor::CancelDrag() {
    m_bDragging = false;
    m_placeDrag = m_place;
}

// Returns the result of the profile write, or true when there was nothing to write. *pbWritten
// tells the two apart and is set even if the write fails.
bool CCardEditor::EndDrag(CProfileStore& profile, bool* pbWritten) {
    *pbWritten = false;
    if (!m_bDragging)
        return true;
    m_bDragging = false;
    const CPlace moved = m_placeDrag;
    m_placeDrag = m_place;
    const std::vector<std::pair<QString, QString>> entries = ChangedEntries(m_place, moved);
    if (entries.empty())
        return true;
    m_place = moved;
    // The new place is in whole units, so a remainder from earlier nudges must not shift the next
    // one.
    m_nTenthsX = 0;
    m_nTenthsY = 0;
    *pbWritten = true;
    return profile.WriteProfileStrings(m_strTitle, entries);
}

// Rounds to whole units: 1 tenth gives 0 (0.39), 2 give 1 (0.79) and 10 give 4 (3.94).
int CCardEditor::TenthsOfMmToUnits(int nTenths) {
    // A tenth of a millimetre is 1 / 254 inch: 100 / 254 units.
    return int(std::lround(nTenths * 100.0 / 254.0));
}

// A step is one unit, or a tenth of a millimetre with bCenti, and ten times that with bLarge.
// Stopped means the edge cut the step, even if part of it was made and written.
CCardEditor::EMove CCardEditor::Nudge(const CCardDesign& design, int nRight, int nDown, bool bLarge,
                                      bool bCenti, CProfileStore& profile) {
    CPlace place;
    if (m_bDragging)
        return EMove::Nothing;
    // The element went away (its text emptied, the title changed): nothing is picked then.
    if (!ReadPlace(design, &place)) {
        Clear();
        return EMove::Nothing;
    }
    if (!(place == m_place)) {
        // Changed elsewhere since (the item dialog, another program): carry nothing over.
        m_place = place;
        m_nTenthsX = 0;
        m_nTenthsY = 0;
    }
    // The card may have changed size since Select, and MovePlace must hold to its present edges.
    m_nCardWidth = design.layout.nWidth;
    m_nCardHeight = design.layout.nHeight;
    int dx = nRight * (bLarge ? 10 : 1);
    int dy = nDown * (bLarge ? 10 : 1);
    if (bCenti) {
        // The running total is rounded, not the single step. Ten steps of a tenth move 4 units in
        // all, where rounding each by itself would move none.
        const int nTenthsX = m_nTenthsX + dx;
        const int nTenthsY = m_nTenthsY + dy;
        dx = TenthsOfMmToUnits(nTenthsX) - TenthsOfMmToUnits(m_nTenthsX);
        dy = TenthsOfMmToUnits(nTenthsY) - TenthsOfMmToUnits(m_nTenthsY);
        m_nTenthsX = nTenthsX;
        m_nTenthsY = nTenthsY;
    }
    bool bClamped = false;
    const CPlace moved = MovePlace(place, dx, dy, m_nCardWidth, m_nCardHeight, &bClamped);
    // At the edge the tenths count travel that didn't happen; kept, they would make the steps back
    // uneven.
    if (bClamped) {
        m_nTenthsX = 0;
        m_nTenthsY = 0;
    }
    const std::vector<std::pair<QString, QString>> entries = ChangedEntries(place, moved);
    // A step that rounds to no unit writes nothing, but its tenths stay counted for the next one.
    if (!entries.empty()) {
        m_place = moved;
        profile.WriteProfileStrings(m_strTitle, entries);
    }
    if (bClamped)
        return EMove::Stopped;
    return entries.empty() ? EMove::Nothing : EMove::Moved;
}

// Marks a line with a square at each end, and any other element with a dotted frame and squares at
// its corners. dPixel is a pixel's size in logical units, which keeps the marks about the same
// size on screen.
void CCardEditor::Draw(CDC* pDC, const CCardDesign& design, bool bSingleCard, double dPixel) const {
    if (!HasSelection() || !FindTitle(design))
        return;
    CCardHitTest hitTest(design, bSingleCard, pDC);
    SetUp(&hitTest);
    // The sheet may have fewer cards since, or show one card only.
    const std::int64_t nColumns = bSingleCard ? 1 : std::max(design.layout.nColumns, 1);
    const std::int64_t nRows = bSingleCard ? 1 : design.layout.nLines;
    if (m_hit.nRow >= nRows || m_hit.nColumn >= nColumns)
        return;
    const CRect rc = hitTest.ElementRect(m_hit);
    if (rc == CRect())
        return;
    CPen penFrame(PS_DOT, 1, kFrameColor);
    CPen penHandle(PS_SOLID, 1, kFrameColor);
    CPen* pOld = pDC->SelectObject(&penFrame);
    // At least one unit: with dPixel 0.2 the gap of 0.4 would round to 0 and put the frame on the
    // element.
    const int nGap = std::max(1, ToInt(kFramePixels * dPixel));
    const int nHalf = std::max(1, ToInt(kHandlePixels * dPixel / 2));
    // A small filled square, drawn as lines a pixel apart.
    auto handle = [&](int x, int y) {
        // A step of 0 would keep the loop from ending.
        const int nStep = std::max(1, ToInt(dPixel));
        for (int yy = y - nHalf; yy <= y + nHalf; yy += nStep) {
            pDC->MoveTo(x - nHalf, yy);
            pDC->LineTo(x + nHalf, yy);
        }
    };
    if (m_hit.eKind == EHitKind::Line) {
        // Line ends are measured down from the card's origin while logical y runs up, so their y
        // is subtracted.
        const CPoint ptCard = hitTest.CardOrigin(m_hit.nRow, m_hit.nColumn);
        const CLineDesign& line = hitTest.TitleOf(m_hit).lines[size_t(m_hit.nIndex)];
        pDC->SelectObject(&penHandle);
        handle(ptCard.x + line.nStartX, ptCard.y - line.nStartY);
        handle(ptCard.x + line.nEndX, ptCard.y - line.nEndY);
    } else {
        const int nLeft = rc.left - nGap;
        const int nRight = rc.right + nGap;
        // The top has the larger y, so the frame widens by adding there and subtracting at the
        // bottom.
        const int nTop = rc.top + nGap;
        const int nBottom = rc.bottom - nGap;
        pDC->MoveTo(nLeft, nTop);
        pDC->LineTo(nRight, nTop);
        pDC->LineTo(nRight, nBottom);
        pDC->LineTo(nLeft, nBottom);
        pDC->LineTo(nLeft, nTop);
        pDC->SelectObject(&penHandle);
        handle(nLeft, nTop);
        handle(nRight, nTop);
        handle(nRight, nBottom);
        handle(nLeft, nBottom);
    }
    // The pens have to be out of the device context before they are deleted.
    pDC->SelectObject(pOld);
    penFrame.DeleteObject();
    penHandle.DeleteObject();
}
