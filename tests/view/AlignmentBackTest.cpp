// The alignment sheet's back: every card's marks behind its front on the paper turned over, the
// back correction moving them, and the two pages of a two-sided job.
#include "TraceHelpers.h"

#include "view/AlignmentSheet.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace {

// A card's box on the paper, in hundredths of an inch from the paper's top-left corner, x
// right and y down.
struct CBox {
    std::int64_t nLeft, nTop, nRight, nBottom;
    bool operator==(const CBox&) const = default;
};

CBox PaperBox(const CCardLayout& layout, const CPaperGeometry& paper, int r, int c) {
    const std::int64_t x = paper.nAreaLeft + CardLeftX(layout, c);
    const std::int64_t y = paper.nAreaTop - CardTopY(layout, r);
    return {x, y, x + layout.nWidth, y + layout.nHeight};
}

struct CBackCase {
    const char* pszName;
    CCardLayout layout;
    CPaperGeometry paper;
    EFlip eFlip;
    int nBackLeft;
    int nBackTop;
};

// 2 x 5 on A4 with a printable area 0.25 in from the left and 0.5 in from the top; 3 x 4 on
// Letter with gaps; a single column.
const CBackCase kCases[] = {
    {"A4Long", {2, 5, 358, 217, 0, 1, 48, 50}, {827, 1169, 25, 50}, EFlip::LongEdge, 0, 0},
    {"A4Short", {2, 5, 358, 217, 0, 1, 48, 50}, {827, 1169, 25, 50}, EFlip::ShortEdge, 0, 0},
    {"LetterLong", {3, 4, 250, 200, 30, 20, 10, 10}, {850, 1100, 17, 17}, EFlip::LongEdge, 0, 0},
    {"LetterShortMoved",
     {3, 4, 250, 200, 30, 20, 10, 10},
     {850, 1100, 17, 17},
     EFlip::ShortEdge,
     7,
     -3},
    {"OneColumnMoved",
     {1, 3, 358, 216, 10, 10, 10, 10},
     {827, 1169, 0, 0},
     EFlip::LongEdge,
     -5,
     12},
};

class BackSide : public ::testing::TestWithParam<CBackCase> {};

// Card (r, c) turned over about the long edge lies behind column n - 1 - c; about the short
// edge behind row n - 1 - r; its box is the front's mirrored about the paper's centre line,
// then moved by the correction.
TEST_P(BackSide, EveryCardLiesBehindItsFront) {
    const CBackCase& t = GetParam();
    const CCardLayout back = BackSideLayout(t.layout, t.paper, t.eFlip, t.nBackLeft, t.nBackTop);
    const bool bLong = t.eFlip == EFlip::LongEdge;
    for (int r = 0; r < t.layout.nLines; ++r) {
        for (int c = 0; c < t.layout.nColumns; ++c) {
            SCOPED_TRACE(testing::Message() << "card " << r << ", " << c);
            const CBox front = PaperBox(t.layout, t.paper, r, c);
            const int rBack = bLong ? r : t.layout.nLines - 1 - r;
            const int cBack = bLong ? t.layout.nColumns - 1 - c : c;
            const CBox onBack = PaperBox(back, t.paper, rBack, cBack);
            const CBox expected =
                bLong
                    ? CBox{t.paper.nWidth - front.nRight + t.nBackLeft, front.nTop + t.nBackTop,
                           t.paper.nWidth - front.nLeft + t.nBackLeft, front.nBottom + t.nBackTop}
                    : CBox{front.nLeft + t.nBackLeft, t.paper.nHeight - front.nBottom + t.nBackTop,
                           front.nRight + t.nBackLeft, t.paper.nHeight - front.nTop + t.nBackTop};
            EXPECT_EQ(onBack, expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AlignmentSheet, BackSide, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.pszName); });

// The card outlines' top-left corners of a page of the trace.
std::vector<std::pair<int, int>> Corners(const std::vector<QJsonObject>& records,
                                         const CCardLayout& layout) {
    std::vector<std::pair<int, int>> corners;
    for (const QJsonObject& r : OfKind(records, "line")) {
        // An outline starts at its top-left corner with its top edge.
        if (r["y1"] == r["y2"] && r["x2"].toInt() - r["x1"].toInt() == layout.nWidth)
            corners.push_back({r["x1"].toInt(), r["y1"].toInt()});
    }
    std::sort(corners.begin(), corners.end());
    return corners;
}

std::vector<QJsonObject> TracePage(CAlignmentSheet& sheet, int nPage) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CTraceDC dc(&buffer, kA4);
    CPrintInfo info;
    info.m_bDirect = true;
    EXPECT_TRUE(sheet.OnPreparePrinting(&info));
    sheet.OnPrepareDC(&dc, &info);
    info.m_nCurPage = nPage;
    sheet.OnPrint(&dc, &info);
    return ParseTrace(buffer.data());
}

TEST(AlignmentSheetTwoSided, TheSecondPageDrawsTheMarksBehindTheFirst) {
    const CCardLayout layout{2, 2, 358, 216, 10, 10, 10, 10};
    const CPaperGeometry paper{827, 1169, 25, 50};
    CAlignmentSheet sheet(layout);
    CPrintInfo info;
    info.m_bDirect = true;
    ASSERT_TRUE(sheet.OnPreparePrinting(&info));
    EXPECT_EQ(info.GetMaxPage(), 1);

    sheet.SetFaces(CAlignmentSheet::EFaces::Both, paper, 4, -8);
    ASSERT_TRUE(sheet.OnPreparePrinting(&info));
    EXPECT_EQ(info.GetMaxPage(), 2);
    const CCardLayout back = BackSideLayout(layout, paper, EFlip::LongEdge, 4, -8);
    // Page 1 is the front as a one-sided sheet draws it, page 2 the back.
    CAlignmentSheet plain(layout);
    EXPECT_EQ(TracePage(sheet, 1), TracePage(plain, 1));
    const std::vector<QJsonObject> page2 = TracePage(sheet, 2);
    std::vector<std::pair<int, int>> expected{{int(CardLeftX(back, 0)), int(CardTopY(back, 0))},
                                              {int(CardLeftX(back, 0)), int(CardTopY(back, 1))},
                                              {int(CardLeftX(back, 1)), int(CardTopY(back, 0))},
                                              {int(CardLeftX(back, 1)), int(CardTopY(back, 1))}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Corners(page2, layout), expected);
    // 827 - 2 * 25 - (15 + 358 + 10 + 358) + 4 = 40: the first back column's left edge.
    EXPECT_EQ(CardLeftX(back, 0), 40);
    // Moved 8 up from the front's -5.
    EXPECT_EQ(CardTopY(back, 0), 3);
    EXPECT_TRUE(Texts(page2).contains("位置合わせ用紙 (裏面)"));

    // The back alone, for the second half of a job by hand.
    sheet.SetFaces(CAlignmentSheet::EFaces::Back, paper, 4, -8);
    ASSERT_TRUE(sheet.OnPreparePrinting(&info));
    EXPECT_EQ(info.GetMaxPage(), 1);
    EXPECT_EQ(TracePage(sheet, 1), page2);
}

} // namespace
