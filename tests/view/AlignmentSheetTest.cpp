// The alignment sheet on the trace: card outlines, the scales at the corners, their numbers.
#include "TraceHelpers.h"

#include "view/AlignmentSheet.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

struct CLine {
    int x1, y1, x2, y2;
    bool operator==(const CLine&) const = default;
    int Length() const { return std::abs(x2 - x1) + std::abs(y2 - y1); }
};

std::vector<CLine> Lines(const std::vector<QJsonObject>& records) {
    std::vector<CLine> lines;
    for (const QJsonObject& r : OfKind(records, "line"))
        lines.push_back({r["x1"].toInt(), r["y1"].toInt(), r["x2"].toInt(), r["y2"].toInt()});
    return lines;
}

std::vector<QJsonObject> TraceSheet(CAlignmentSheet& sheet) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CTraceDC dc(&buffer, kA4);
    sheet.OnPrepareDC(&dc);
    sheet.OnDraw(&dc);
    return ParseTrace(buffer.data());
}

// 2 x 2 cards of 358 x 216, gaps 10, offsets 10: corners at x 15, 373, 383, 741.
CCardLayout TwoByTwo() {
    CCardLayout layout;
    layout.nColumns = 2;
    layout.nLines = 2;
    return layout;
}

// The scale's reach: 10 mm.
const int kReach = 39;

TEST(AlignmentSheetTest, MillimetresRoundToTheNearestUnit) {
    const struct {
        double dMM;
        int nUnits;
    } kRows[] = {{0, 0},   {1, 4},   {-1, -4},  {5, 20},     {-5, -20},   {10, 39},
                 {1.5, 6}, {-2, -8}, {2.5, 10}, {-0.5, -2},  {91, 358},   {55, 217},
                 {14, 55}, {11, 43}, {50, 197}, {-50, -197}, {25.4, 100}, {0.1, 0}};
    for (const auto& row : kRows)
        EXPECT_EQ(MillimetresToUnits(row.dMM), row.nUnits) << row.dMM;
}

TEST(AlignmentSheetTest, OutlinesAreExactlyTheCardEdges) {
    CAlignmentSheet sheet(TwoByTwo());
    std::vector<CLine> outlines;
    for (const CLine& line : Lines(TraceSheet(sheet))) {
        // Scales are 2 x 39 long at most; card edges are longer.
        if (line.Length() > 2 * kReach)
            outlines.push_back(line);
    }
    std::vector<CLine> expected;
    for (int y : {-5, -231}) {
        for (int x : {15, 383}) {
            expected.push_back({x, y, x + 358, y});
            expected.push_back({x + 358, y, x + 358, y - 216});
            expected.push_back({x + 358, y - 216, x, y - 216});
            expected.push_back({x, y - 216, x, y});
        }
    }
    EXPECT_EQ(outlines, expected);
}

TEST(AlignmentSheetTest, TheTwoScalesOfEveryCornerCrossAtTheCorner) {
    CAlignmentSheet sheet(TwoByTwo());
    const std::vector<CLine> lines = Lines(TraceSheet(sheet));
    int nCorners = 0;
    for (int y : {-5, -221, -231, -447}) {
        for (int x : {15, 373, 383, 741}) {
            SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
            const auto nCrossing = std::count_if(lines.begin(), lines.end(), [&](const CLine& l) {
                return l.Length() > 2 * 6 && l.Length() <= 2 * kReach &&
                       ((l.y1 == y && l.y2 == y && std::min(l.x1, l.x2) < x &&
                         std::max(l.x1, l.x2) > x) ||
                        (l.x1 == x && l.x2 == x && std::min(l.y1, l.y2) < y &&
                         std::max(l.y1, l.y2) > y));
            });
            EXPECT_EQ(nCrossing, 2);
            ++nCorners;
        }
    }
    EXPECT_EQ(nCorners, 16);
    // The sheet's outer corners keep the whole scales, 10 mm to either side.
    for (const auto& [x, y] : {std::pair{15, -5}, {741, -5}, {15, -447}, {741, -447}}) {
        EXPECT_EQ(std::count(lines.begin(), lines.end(), CLine{x - kReach, y, x + kReach, y}), 1);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), CLine{x, y + kReach, x, y - kReach}), 1);
    }
}

// Neighbours' scales, ticks and numbers each keep to their half of the gap, at any gap: nothing
// but the card outlines comes near a gap's middle, or past the shared edge of touching cards.
TEST(AlignmentSheetTest, NeighboursMarksNeverMeet) {
    for (int nGap : {0, 1, 2, 10, 20, 40, 100}) {
        SCOPED_TRACE(nGap);
        CCardLayout layout = TwoByTwo();
        layout.nGap = nGap;
        layout.nGapLR = nGap;
        CAlignmentSheet sheet(layout);
        const auto records = TraceSheet(sheet);
        // The middles of the gaps between columns and between rows.
        const double xMiddle = 15 + 358 + nGap / 2.0;
        const double yMiddle = -5 - 216 - nGap / 2.0;
        // Without room between the cards the marks meet on the shared edge, never past it.
        auto clear = [&](double dLo, double dHi, double dMiddle) {
            if (nGap < 4)
                return dHi <= dMiddle + 0.5 || dLo >= dMiddle - 0.5;
            return dHi < dMiddle - 0.5 || dLo > dMiddle + 0.5;
        };
        for (const CLine& l : Lines(records)) {
            if (l.Length() > 2 * kReach)
                continue; // a card outline
            EXPECT_TRUE(clear(std::min(l.x1, l.x2), std::max(l.x1, l.x2), xMiddle))
                << l.x1 << "," << l.y1 << " " << l.x2 << "," << l.y2;
            EXPECT_TRUE(clear(std::min(l.y1, l.y2), std::max(l.y1, l.y2), yMiddle))
                << l.x1 << "," << l.y1 << " " << l.x2 << "," << l.y2;
        }
        for (const QJsonObject& r : OfKind(records, "text")) {
            if (r["font"].toObject()["height"].toInt() != -CAlignmentSheet::kNumberHeight)
                continue; // the title
            // Half-width digits and signs of an 8-unit em are 4 units wide.
            const int x = r["x"].toInt();
            const int y = r["y"].toInt();
            const int nWidth = 4 * int(r["text"].toString().size());
            EXPECT_TRUE(clear(x, x + nWidth, xMiddle)) << r["text"].toString().toStdString();
            EXPECT_TRUE(clear(y - 8, y, yMiddle)) << r["text"].toString().toStdString();
        }
    }
}

TEST(AlignmentSheetTest, TicksEveryMillimetreLongerEveryFive) {
    CAlignmentSheet sheet(TwoByTwo());
    const std::vector<CLine> lines = Lines(TraceSheet(sheet));
    // The top-left corner of the first card.
    const int x = 15;
    const int y = -5;
    EXPECT_EQ(MillimetresToUnits(5), int(std::lround(500 / 25.4)));
    for (int nMM = -10; nMM <= 10; ++nMM) {
        SCOPED_TRACE(nMM);
        const int d = int(std::lround(nMM * 100 / 25.4));
        const int nHalf = nMM % 5 == 0 ? 6 : 3;
        // Across the horizontal scale, nMM to the right; across the vertical one, nMM down.
        const CLine across{x + d, y - nHalf, x + d, y + nHalf};
        const CLine down{x - nHalf, y - d, x + nHalf, y - d};
        EXPECT_EQ(std::count(lines.begin(), lines.end(), across), 1);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), down), 1);
    }
    // The tick 5 mm right of the corner lies 20 units from it.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), CLine{x + 20, y - 6, x + 20, y + 6}), 1);
}

TEST(AlignmentSheetTest, NumbersGiveTheCornerSeenFromTheTick) {
    CCardLayout layout = TwoByTwo();
    layout.nColumns = 1;
    layout.nLines = 1;
    CAlignmentSheet sheet(layout);
    const auto records = TraceSheet(sheet);
    // The top-left corner (15, -5): the horizontal scale's numbers sit 7 below the edge, inside
    // the card; the vertical scale's 7 right of the edge.
    std::map<QString, int> numberX;
    std::map<QString, int> numberY;
    for (const QJsonObject& r : OfKind(records, "text")) {
        const int x = r["x"].toInt();
        const int y = r["y"].toInt();
        if (y == -5 - 7 && x < 15 + 50)
            numberX[r["text"].toString()] = x;
        if (x == 15 + 7 && y > -5 - 50)
            numberY[r["text"].toString()] = y;
        EXPECT_EQ(r["font"].toObject()["face"].toString(), "ＭＳ ゴシック");
    }
    // Right of the corner and below it: negative; the corner lies that far the other way.
    EXPECT_EQ(numberX.size(), 4u);
    ASSERT_TRUE(numberX.count("-5") && numberX.count("+5") && numberX.count("-10") &&
                numberX.count("+10"));
    EXPECT_GT(numberX["-5"], 15);
    EXPECT_LT(numberX["+5"], 15);
    // Texts of the same width centred on ticks 2 x 20 and 2 x 39 apart.
    EXPECT_EQ(numberX["-5"] - numberX["+5"], 40);
    EXPECT_EQ(numberX["-10"] - numberX["+10"], 78);
    EXPECT_EQ(numberY.size(), 4u);
    ASSERT_TRUE(numberY.count("-5") && numberY.count("+5"));
    EXPECT_LT(numberY["-5"], -5);
    EXPECT_GT(numberY["+5"], -5);
    EXPECT_EQ(numberY["+5"] - numberY["-5"], 40);
    EXPECT_EQ(numberY["+10"] - numberY["-10"], 78);
    for (const QJsonObject& r : OfKind(records, "text"))
        EXPECT_EQ(r["bkmode"].toString(), "transparent") << r["text"].toString().toStdString();
}

TEST(AlignmentSheetTest, TitleOnTheFirstCardOnly) {
    CAlignmentSheet sheet(TwoByTwo());
    const auto records = TraceSheet(sheet);
    int nTitles = 0;
    for (const QJsonObject& r : OfKind(records, "text")) {
        if (r["text"].toString() != "位置合わせ用紙")
            continue;
        ++nTitles;
        EXPECT_GT(r["x"].toInt(), 15);
        EXPECT_LT(r["x"].toInt(), 15 + 358);
        EXPECT_LT(r["y"].toInt(), -5);
        EXPECT_GT(r["y"].toInt(), -5 - 216);
    }
    EXPECT_EQ(nTitles, 1);
    EXPECT_TRUE(
        Texts(records).contains("ﾐｼﾝ目に重なる目盛りの数字が印刷のずれです(mm、右・下が＋)"));
}

TEST(AlignmentSheetTest, ReadsTheLayoutAsTheSheetDoes) {
    CCardLayout layout = TwoByTwo();
    layout.nWidth = 0;
    layout.nHeight = 100;
    layout.nColumns = 0; // column 0 still drawn
    layout.nLines = 1;
    layout.nLeft = 0;
    layout.nTop = 20;
    CAlignmentSheet sheet(layout);
    EXPECT_EQ(sheet.GetLayout().nWidth, 358);
    EXPECT_EQ(sheet.GetLayout().nHeight, 216);
    const std::vector<CLine> lines = Lines(TraceSheet(sheet));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), (CLine{5, -15, 363, -15}));

    layout.nLines = 0;
    CAlignmentSheet empty(layout);
    EXPECT_TRUE(Lines(TraceSheet(empty)).empty());
}

TEST(AlignmentSheetTest, HugeGridsDrawOnlyTheCardsOnThePage) {
    CCardLayout layout;
    layout.nColumns = 32767;
    layout.nLines = 32767;
    CAlignmentSheet sheet(layout);
    const auto start = std::chrono::steady_clock::now();
    const std::vector<CLine> lines = Lines(TraceSheet(sheet));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    std::vector<CLine> outlines;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(outlines),
                 [](const CLine& l) { return l.Length() > 2 * kReach; });
    // Whole cards: 2 columns by 5 rows fit on A4; a partly visible third column and sixth row.
    EXPECT_GE(outlines.size(), 4u * 2 * 5);
    EXPECT_LE(outlines.size(), 4u * 3 * 6);
    // Each card's outline starts at its top-left corner, which lies on the page.
    for (size_t i = 0; i < outlines.size(); i += 4) {
        EXPECT_LE(outlines[i].x1, kA4.right);
        EXPECT_GE(outlines[i].y1, kA4.bottom);
    }
}

TEST(AlignmentSheetTest, PrintsOnePage) {
    CAlignmentSheet sheet(TwoByTwo());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CTraceDC dc(&buffer, kA4);
    CPrintInfo info;
    info.m_bDirect = true;
    ASSERT_TRUE(sheet.OnPreparePrinting(&info));
    EXPECT_EQ(info.GetMaxPage(), 1);
    EXPECT_TRUE(RunPrintLoop(&sheet, &dc, &info));
    const auto records = ParseTrace(buffer.data());
    ASSERT_EQ(OfKind(records, "page").size(), 1u);
    EXPECT_EQ(OfKind(records, "page").front()["n"].toInt(), 1);
    // The same drawing as on the screen.
    const auto drawn = TraceSheet(sheet);
    EXPECT_EQ(Lines(records), Lines(drawn));
    EXPECT_EQ(Texts(records), Texts(drawn));
}

} // namespace
