#include "view/SheetLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

namespace {

// A grid as the cases give it: columns, rows, card, gaps, left, top.
struct CSheetGrid {
    std::int64_t nColumns, nRows, nWidth, nHeight, nGap, nGapLR, nLeft, nTop;
};

CCardLayout Layout(const CSheetGrid& g) {
    return {int(g.nColumns), int(g.nRows),  int(g.nWidth), int(g.nHeight),
            int(g.nGap),     int(g.nGapLR), int(g.nTop),   int(g.nLeft)};
}

// Brute force over the same positions.
CIndexRange Slow(std::int64_t nBase, std::int64_t nStep, std::int64_t nCount, std::int64_t nLo,
                 std::int64_t nHi) {
    CIndexRange range;
    bool bAny = false;
    for (std::int64_t i = 0; i < nCount; ++i) {
        const std::int64_t v = nBase + i * nStep;
        if (v < nLo || v > nHi)
            continue;
        // Positions move one way as i grows, or stay put with a step of 0, so the hits are
        // contiguous and two indexes describe them all. With base -37, step 3, count 40 and the
        // interval 14 to 16, only i = 17 hits, at 14.
        if (!bAny)
            range.nFirst = i;
        range.nLast = i;
        bAny = true;
    }
    return bAny ? range : CIndexRange{};
}

// The steps include negative ones and 0, where all positions coincide and are either all visible
// or all hidden. A count of 0 and the reversed interval 600 to -600 have nothing to find.
TEST(SheetLayoutTest, VisibleRangeAgreesWithBruteForce) {
    for (int nBase : {-37, 0, 15, 1000})
        for (int nStep : {-368, -7, -1, 0, 1, 3, 368})
            for (int nCount : {0, 1, 5, 40})
                for (auto [nLo, nHi] : {std::pair{-500, 500}, {0, 0}, {14, 16}, {600, -600}}) {
                    const CIndexRange a = VisibleRange(nBase, nStep, nCount, nLo, nHi);
                    const CIndexRange b = Slow(nBase, nStep, nCount, nLo, nHi);
                    ASSERT_EQ(a.IsEmpty(), b.IsEmpty())
                        << nBase << " " << nStep << " " << nCount << " " << nLo << " " << nHi;
                    if (!a.IsEmpty()) {
                        EXPECT_EQ(a.nFirst, b.nFirst);
                        EXPECT_EQ(a.nLast, b.nLast);
                    }
                }
}

// The serial comes to rest at one past the maximum: 1 + 8 = 9 is within 100, while 9 + 8 = 17
// passes 10 and gives 11. A start already beyond the maximum stays where it is.
TEST(SheetLayoutTest, AdvanceSerialStopsPastMax) {
    EXPECT_EQ(AdvanceSerial(1, 100, 8), 9);
    EXPECT_EQ(AdvanceSerial(9, 10, 8), 11);
    EXPECT_EQ(AdvanceSerial(11, 10, 8), 11);
    EXPECT_EQ(AdvanceSerial(5, 3, 0), 5);
    EXPECT_EQ(AdvanceSerial(-32768, 32767, std::int64_t(32767) * 32767), 32768);
}

// A segment with its ends in a fixed order, to compare segments whatever their direction.
std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t> Key(const CSegment& s) {
    // Pairs compare x first and then y, so the mark from (15, 0) to (15, -5) and its reverse both
    // give 15, -5, 15, 0.
    if (std::pair{s.x1, s.y1} < std::pair{s.x2, s.y2})
        return {s.x1, s.y1, s.x2, s.y2};
    return {s.x2, s.y2, s.x1, s.y1};
}

TEST(SheetLayoutTest, CropMarksOfOneCard) {
    // A 100 x 50 card; its corners are (x0, y0) and (x0 + 100, y0 - 50).
    struct {
        std::int64_t nLeft, nTop;
        std::vector<CSegment> expected;
    } cases[] = {
        {10,
         10,
         {{0, -5, 15, -5},
          {15, 0, 15, -5},
          {135, -5, 115, -5},
          {115, 0, 115, -5},
          {0, -55, 15, -55},
          {15, -75, 15, -55},
          {135, -55, 115, -55},
          {115, -75, 115, -55}}},
        // Far from the origin the outer marks have their full length.
        {100,
         200,
         {{85, -195, 105, -195},
          {105, -175, 105, -195},
          {225, -195, 205, -195},
          {205, -175, 205, -195},
          {85, -245, 105, -245},
          {105, -265, 105, -245},
          {225, -245, 205, -245},
          {205, -265, 205, -245}}},
        // A card on the origin has no room left of it or above it.
        {-5, 5, {{120, 0, 100, 0}, {0, -70, 0, -50}, {120, -50, 100, -50}, {100, -70, 100, -50}}},
    };
    for (const auto& c : cases) {
        const CSheetGrid grid{1, 1, 100, 50, 10, 10, c.nLeft, c.nTop};
        EXPECT_EQ(CropMarkSegments(Layout(grid), 0, 0), c.expected) << c.nLeft << " " << c.nTop;
    }
}

using CSegmentKey = decltype(Key(CSegment{}));

// Each corner's marks of a grid worked out on their own, none left to a neighbour.
std::set<CSegmentKey> ExpectedMarks(const CSheetGrid& g) {
    std::set<CSegmentKey> marks;
    auto mark = [&](std::int64_t x, std::int64_t y, std::int64_t dx, std::int64_t dy,
                    std::int64_t nLen) {
        if (nLen > 0)
            marks.insert(Key({x + dx * nLen, y + dy * nLen, x, y}));
    };
    // Into a gap, each of the two cards' marks stops 2 short of its middle.
    const std::int64_t nInnerX = std::clamp<std::int64_t>((g.nGapLR - 4) / 2, 0, 20);
    const std::int64_t nInnerY = std::clamp<std::int64_t>((g.nGap - 4) / 2, 0, 20);
    for (std::int64_t r = 0; r < g.nRows; ++r) {
        for (std::int64_t c = 0; c < g.nColumns; ++c) {
            const std::int64_t xl = g.nLeft + 5 + c * (g.nWidth + g.nGapLR);
            const std::int64_t yt = -g.nTop + 5 - r * (g.nHeight + g.nGap);
            const std::int64_t xr = xl + g.nWidth;
            const std::int64_t yb = yt - g.nHeight;
            const std::int64_t nL = c == 0 ? std::min<std::int64_t>(20, xl) : nInnerX;
            const std::int64_t nR = c == g.nColumns - 1 ? 20 : nInnerX;
            const std::int64_t nU = r == 0 ? std::min<std::int64_t>(20, -yt) : nInnerY;
            const std::int64_t nD = r == g.nRows - 1 ? 20 : nInnerY;
            for (std::int64_t y : {yt, yb}) {
                mark(xl, y, -1, 0, nL);
                mark(xr, y, 1, 0, nR);
            }
            for (std::int64_t x : {xl, xr}) {
                mark(x, yt, 0, 1, nU);
                mark(x, yb, 0, -1, nD);
            }
        }
    }
    return marks;
}

// Whether a segment has a point strictly inside one of the grid's cards.
bool EntersACard(const CSegment& s, const CSheetGrid& g) {
    const std::int64_t nX1 = std::min(s.x1, s.x2), nX2 = std::max(s.x1, s.x2);
    const std::int64_t nY1 = std::min(s.y1, s.y2), nY2 = std::max(s.y1, s.y2);
    for (std::int64_t r = 0; r < g.nRows; ++r) {
        for (std::int64_t c = 0; c < g.nColumns; ++c) {
            const std::int64_t xl = g.nLeft + 5 + c * (g.nWidth + g.nGapLR);
            const std::int64_t yt = -g.nTop + 5 - r * (g.nHeight + g.nGap);
            // An axis-parallel segment: its span along one axis must overlap the open
            // interval of the card, its place on the other lie strictly within it.
            const bool bX =
                nX1 == nX2 ? nX1 > xl && nX1 < xl + g.nWidth : nX2 > xl && nX1 < xl + g.nWidth;
            const bool bY =
                nY1 == nY2 ? nY1 > yt - g.nHeight && nY1 < yt : nY2 > yt - g.nHeight && nY1 < yt;
            // Both axes have to agree: a mark that ends on the card's side fails in x, and one
            // along its top edge fails in y.
            if (bX && bY)
                return true;
        }
    }
    return false;
}

// Whether two marks (outer end, then corner) touch anywhere but at a corner both start from,
// or lie on one line less than the clearance apart.
bool TooClose(const CSegment& a, const CSegment& b) {
    const std::int64_t ax1 = std::min(a.x1, a.x2), ax2 = std::max(a.x1, a.x2);
    const std::int64_t ay1 = std::min(a.y1, a.y2), ay2 = std::max(a.y1, a.y2);
    const std::int64_t bx1 = std::min(b.x1, b.x2), bx2 = std::max(b.x1, b.x2);
    const std::int64_t by1 = std::min(b.y1, b.y2), by2 = std::max(b.y1, b.y2);
    const bool bSameCorner = a.x2 == b.x2 && a.y2 == b.y2;
    const bool bAHorizontal = a.y1 == a.y2;
    const bool bBHorizontal = b.y1 == b.y2;
    if (bAHorizontal && bBHorizontal && a.y1 == b.y1)
        return std::max(ax1, bx1) - std::min(ax2, bx2) < kCropMarkClearance;
    if (!bAHorizontal && !bBHorizontal && a.x1 == b.x1)
        return std::max(ay1, by1) - std::min(ay2, by2) < kCropMarkClearance;
    if (bAHorizontal == bBHorizontal)
        return false;
    const CSegment& h = bAHorizontal ? a : b;
    const CSegment& v = bAHorizontal ? b : a;
    const bool bCross = v.x1 >= std::min(h.x1, h.x2) && v.x1 <= std::max(h.x1, h.x2) &&
                        h.y1 >= std::min(v.y1, v.y2) && h.y1 <= std::max(v.y1, v.y2);
    return bCross && !bSameCorner;
}

TEST(SheetLayoutTest, CropMarksStayOffTheCardsAndAppearOnce) {
    for (std::int64_t nGap : {0, 1, 10, 20, 21, 30, 45})
        for (std::int64_t nGapLR : {0, 7, 20, 35})
            for (auto [nColumns, nRows] : {std::pair{1, 1}, {2, 2}, {3, 2}, {1, 4}})
                for (auto [nLeft, nTop] : {std::pair{10, 10}, {0, 5}, {-5, 40}, {30, 12}}) {
                    const CSheetGrid grid{nColumns, nRows, 90, 40, nGap, nGapLR, nLeft, nTop};
                    std::vector<CSegment> drawn;
                    std::set<CSegmentKey> got;
                    for (std::int64_t r = 0; r < nRows; ++r)
                        for (std::int64_t c = 0; c < nColumns; ++c)
                            for (const CSegment& s : CropMarkSegments(Layout(grid), r, c)) {
                                drawn.push_back(s);
                                got.insert(Key(s));
                            }
                    const auto where = [&] {
                        return ::testing::Message()
                               << "gaps " << nGap << "/" << nGapLR << ", " << nColumns << "x"
                               << nRows << " at " << nLeft << "," << nTop;
                    };
                    EXPECT_EQ(got, ExpectedMarks(grid)) << where();
                    EXPECT_EQ(drawn.size(), got.size()) << "a segment drawn twice: " << where();
                    // Marks meet only at the corner they start from; on one line they
                    // keep the clearance between them, so none join into boxes.
                    for (size_t i = 0; i < drawn.size(); ++i)
                        for (size_t j = i + 1; j < drawn.size(); ++j)
                            EXPECT_FALSE(TooClose(drawn[i], drawn[j]))
                                << where() << ": " << drawn[i].x1 << "," << drawn[i].y1 << " "
                                << drawn[i].x2 << "," << drawn[i].y2 << " and " << drawn[j].x1
                                << "," << drawn[j].y1 << " " << drawn[j].x2 << "," << drawn[j].y2;
                    for (const CSegment& s : drawn) {
                        EXPECT_TRUE(s.x1 == s.x2 || s.y1 == s.y2) << where();
                        EXPECT_FALSE(EntersACard(s, grid)) << where();
                        EXPECT_GE(std::min(s.x1, s.x2), 0) << where();
                        EXPECT_LE(std::max(s.y1, s.y2), 0) << where();
                    }
                }
}

} // namespace
