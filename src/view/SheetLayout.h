// Arithmetic of the card grid: which of a row of evenly spaced positions fall in a range.
#pragma once

#include "settings/CardDesign.h"

#include <cstdint>
#include <vector>

struct CIndexRange {
    std::int64_t nFirst = 0;
    std::int64_t nLast = -1; // empty when nLast < nFirst
    bool IsEmpty() const { return nLast < nFirst; }
};

// The indices i in [0, nCount) with nLo <= nBase + i * nStep <= nHi.
CIndexRange VisibleRange(std::int64_t nBase, std::int64_t nStep, std::int64_t nCount,
                         std::int64_t nLo, std::int64_t nHi);

// Millimetres in hundredths of an inch, to the nearest unit (halves away from zero).
int MillimetresToUnits(double dMM);

// Advances a serial counter over nCards numbered cards, as drawing them one by one would: each
// card takes the next number while the counter has not passed nMax.
std::int64_t AdvanceSerial(std::int64_t nSerial, std::int64_t nMax, std::int64_t nCards);

// One line from (x1, y1) to (x2, y2).
struct CSegment {
    std::int64_t x1 = 0;
    std::int64_t y1 = 0;
    std::int64_t x2 = 0;
    std::int64_t y2 = 0;
    bool operator==(const CSegment&) const = default;
};

// Length of a crop mark outside the sheet: 0.2 inch, about 5 mm.
inline constexpr std::int64_t kCropMarkLength = 20;
// What is kept clear between the marks of two cards that point into one gap, so that they
// never join into a line across it (nor four of them into a closed box).
inline constexpr std::int64_t kCropMarkClearance = 4;

// The length of the marks into a gap between two cards: each card's reaches less than half way.
std::int64_t InnerCropMarkLength(std::int64_t nGap);

// The crop marks of card (nRow, nColumn): at each corner, on the lines of its two edges and
// pointing away from the card, each from its outer end to the corner. A mark into a gap is
// InnerCropMarkLength long; one off the sheet's left or top no longer than the distance to
// x = 0 or y = 0. Without a gap the edge is shared, and so are the marks on its line: the card
// that comes first, row by row and column by column, draws them.
std::vector<CSegment> CropMarkSegments(const CCardLayout& layout, std::int64_t nRow,
                                       std::int64_t nColumn);
