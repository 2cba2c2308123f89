/*
 * Integer arithmetic for the card grid: which positions fall in a range, how far a serial counter
 * moves, and where crop marks run. Lengths are in hundredths of an inch, and y falls from 0 down
 * the sheet.
 */
#include "view/SheetLayout.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {
// Floor and ceiling of a / b for b > 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    // Division truncates toward zero, so a negative inexact quotient is one too high: -7 / 2 gives
    // -3, but the floor is -4.
    if ((a % b != 0) && (a < 0))
        --q;
    return q;
}
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
    return -FloorDiv(-a, b);
}
} // namespace

CIndexRange VisibleRange(std::int64_t nBase, std::int64_t nStep, std::int64_t nCount,
                         std::int64_t nLo, std::int64_t nHi) {
    CIndexRange range;
    if (nCount <= 0 || nLo > nHi)
        return range;
    // Without a step the positions coincide, so either every index is in range or none; the
    // divisions below need a step above 0.
    if (nStep == 0) {
        if (nBase >= nLo && nBase <= nHi) {
            range.nFirst = 0;
            range.nLast = nCount - 1;
        }
        return range;
    }
    if (nStep < 0) {
        // Mirror the axis: -x runs forward with step -nStep.
        return VisibleRange(-nBase, -nStep, nCount, -nHi, -nLo);
    }
    // With base 10, step 30 and the range 35 to 100, this gives ceil(25 / 30) = 1 and floor(90 /
    // 30) = 3: positions 40, 70 and 100. When nothing fits, nLast ends below nFirst, which means
    // empty.
    range.nFirst = CeilDiv(nLo - nBase, nStep);
    range.nLast = FloorDiv(nHi - nBase, nStep);
    if (range.nFirst < 0)
        range.nFirst = 0;
    if (range.nLast > nCount - 1)
        range.nLast = nCount - 1;
    return range;
}

int MillimetresToUnits(double dMM) {
    return int(std::lround(dMM / 25.4 * 100));
}

std::int64_t AdvanceSerial(std::int64_t nSerial, std::int64_t nMax, std::int64_t nCards) {
    if (nCards <= 0 || nSerial > nMax)
        return nSerial;
    const std::int64_t nNext = nSerial + nCards;
    // nMax + 1 marks a used-up counter: from 8 with nMax 10, five cards stop at 11, and later
    // calls leave it there.
    return nNext > nMax + 1 ? nMax + 1 : nNext;
}

std::int64_t InnerCropMarkLength(std::int64_t nGap) {
    // A gap of 20 gives (20 - 4) / 2 = 8 from each side; gaps up to 5 give 0, and from 44 on the
    // full 20.
    return std::clamp<std::int64_t>((nGap - kCropMarkClearance) / 2, 0, kCropMarkLength);
}

std::vector<CSegment> CropMarkSegments(const CCardLayout& grid, std::int64_t nRow,
                                       std::int64_t nColumn) {
    const std::int64_t x0 = CardLeftX(grid, nColumn);
    const std::int64_t y0 = CardTopY(grid, nRow);
    const std::int64_t x1 = x0 + grid.nWidth;
    const std::int64_t y1 = y0 - grid.nHeight;
    const bool bFirstColumn = nColumn == 0;
    const bool bLastColumn = nColumn == grid.nColumns - 1;
    const bool bFirstRow = nRow == 0;
    const bool bLastRow = nRow == grid.nLines - 1;
    const std::int64_t nInnerX = InnerCropMarkLength(grid.nGapLR);
    const std::int64_t nInnerY = InnerCropMarkLength(grid.nGap);

    const std::int64_t nLeftLen = bFirstColumn ? std::min(kCropMarkLength, x0) : nInnerX;
    const std::int64_t nRightLen = bLastColumn ? kCropMarkLength : nInnerX;
    // y0 is 0 or negative on the sheet, so -y0 is the room left above the card.
    const std::int64_t nUpLen = bFirstRow ? std::min(kCropMarkLength, -y0) : nInnerY;
    const std::int64_t nDownLen = bLastRow ? kCropMarkLength : nInnerY;
    // Without a gap, an edge is shared: so are the marks on its line.
    const bool bTopHorizontal = bFirstRow || grid.nGap != 0;
    const bool bLeftVertical = bFirstColumn || grid.nGapLR != 0;

    // At most eight, gathered in place (a growing vector here trips GCC's bounds warning).
    std::array<CSegment, 8> found;
    size_t nFound = 0;
    auto add = [&](bool bDraw, std::int64_t nLen, CSegment segment) {
        if (bDraw && nLen > 0)
            found[nFound++] = segment;
    };
    add(bTopHorizontal, nLeftLen, {x0 - nLeftLen, y0, x0, y0});
    add(bLeftVertical, nUpLen, {x0, y0 + nUpLen, x0, y0});
    add(bTopHorizontal, nRightLen, {x1 + nRightLen, y0, x1, y0});
    // The right and bottom edges need no condition: without a gap, the next card leaves the shared
    // edge's marks to this one.
    add(true, nUpLen, {x1, y0 + nUpLen, x1, y0});
    add(true, nLeftLen, {x0 - nLeftLen, y1, x0, y1});
    add(bLeftVertical, nDownLen, {x0, y1 - nDownLen, x0, y1});
    add(true, nRightLen, {x1 + nRightLen, y1, x1, y1});
    add(true, nDownLen, {x1, y1 - nDownLen, x1, y1});
    return std::vector<CSegment>(found.begin(), found.begin() + long(nFound));
}
