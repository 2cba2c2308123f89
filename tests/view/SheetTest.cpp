// Sheet composition on the trace: card places, cut lines, crop marks, the guide grid.
#include "TempProfile.h"
#include "TraceHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Draws the card sheet into a trace and checks the recorded lines and texts against coordinates
// worked out by hand. A test writes keys into a temporary profile, then TraceDraw paints the
// sheet, which reads that profile anew for each paint, and Lines, TextPlaces and Texts reduce the
// records to values that can be compared. Cut lines and crop marks are recorded with pen width 0,
// the guide grid with a wider pen, and a card shows through its text. Since y runs negative down
// the page, a card's bottom edge has the smaller y.
struct CLine {
    int x1, y1, x2, y2;
    bool operator==(const CLine&) const = default;
};

// Keeps the order of drawing and the direction of each line, as CLine compares start and end
// separately: {0, -5, 15, -5} is not equal to {15, -5, 0, -5}. Tests that index the result or
// compare whole vectors rely on both.
std::vector<CLine> Lines(const std::vector<QJsonObject>& records) {
    std::vector<CLine> lines;
    for (const QJsonObject& r : OfKind(records, "line"))
        lines.push_back({r["x1"].toInt(), r["y1"].toInt(), r["x2"].toInt(), r["y2"].toInt()});
    return lines;
}

// Gives one place per text record, not per card. The places stand for the cards only while each
// card draws a single text at its corner, which MarkCards arranges.
std::vector<CPoint> TextPlaces(const std::vector<QJsonObject>& records) {
    std::vector<CPoint> places;
    for (const QJsonObject& r : OfKind(records, "text"))
        places.push_back({r["x"].toInt(), r["y"].toInt()});
    return places;
}

class SheetTest : public ::testing::Test {
protected:
    // Declared before the sheet, so that the profile exists before the sheet does and is destroyed
    // after it.
    CTempProfile m_profile;
    CProfileSheet m_sheet;
    // Fills the design before any paint. A test that changes a size and asks for it without
    // painting must call ReadDesign again.
    void SetUp() override { m_sheet.ReadDesign(); }
    // Puts a one-letter item on the card's corner so that each drawn card shows in the trace.
    void MarkCards(const QString& strTitle = "Default", const QString& strText = "A") {
        m_profile.Set(strTitle, "氏名1", strText);
    }
};

TEST_F(SheetTest, EmptyProfileGivesDefaultSheet) {
    const auto records = TraceDraw(m_sheet);
    std::vector<CLine> expected;
    // Row tops lie 216 + 10 = 226 apart. The horizontal lines start at the Left offset 10 and end
    // at 10 + 10 + 2 * 368 = 756, where 368 is the card width 358 plus the gap.
    for (int y : {-5, -231, -457, -683}) {
        expected.push_back({10, y, 756, y});
        expected.push_back({10, y - 216, 756, y - 216});
    }
    // The verticals start at the first card's top and end at -10 - 4 * 226 = -914. They come after
    // the horizontals, and the vector comparison depends on that order.
    for (int x : {15, 383}) {
        expected.push_back({x, -5, x, -914});
        expected.push_back({x + 358, -5, x + 358, -914});
    }
    EXPECT_EQ(Lines(records), expected);
    EXPECT_TRUE(OfKind(records, "text").empty());
    for (const QJsonObject& r : OfKind(records, "line")) {
        const QJsonObject pen = r["pen"].toObject();
        EXPECT_EQ(pen["style"].toString(), "solid");
        EXPECT_EQ(pen["width"].toInt(), 0);
        EXPECT_EQ(pen["color"].toInt(), 0);
    }
    EXPECT_EQ(m_sheet.GetDesign().layout.nWidth, 358);
    EXPECT_EQ(m_sheet.GetDesign().layout.nHeight, 216);
    EXPECT_EQ(m_sheet.GetDesign().layout.nGap, 10);
    EXPECT_EQ(m_sheet.GetDesign().layout.nGapLR, 10);
    EXPECT_EQ(-m_sheet.GetDesign().layout.nTop, -10);
    EXPECT_EQ(m_sheet.GetDesign().layout.nLeft, 10);
    EXPECT_EQ(m_sheet.GetSerial(), 0);
    EXPECT_EQ(m_sheet.GetDesign().title.serial.nMax, 1);
}

// A column adds 358 + 10 = 368 to x and a row takes 226 from y. The cards are expected row by row,
// left to right.
TEST_F(SheetTest, CardsSitOnTheirGridPlaces) {
    MarkCards();
    const std::vector<CPoint> expected = {{15, -5},   {383, -5},   {15, -231}, {383, -231},
                                          {15, -457}, {383, -457}, {15, -683}, {383, -683}};
    EXPECT_EQ(TextPlaces(TraceDraw(m_sheet)), expected);
}

TEST_F(SheetTest, NoCutLineDrawsNoCutLines) {
    m_profile.Set("Default", "NoCutLine", "1");
    EXPECT_TRUE(Lines(TraceDraw(m_sheet)).empty());
    // Single-card mode is what brings the grid, so lines appear again although NoCutLine is still
    // set.
    m_sheet.SetSingleCard(1);
    EXPECT_FALSE(Lines(TraceDraw(m_sheet)).empty()) << "the guide grid stays";
}

// Without GapLR the Gap value serves both directions: columns 358 + 25 = 383 apart put the second
// at x 398, and rows 216 + 25 = 241 apart put the second at y -246.
TEST_F(SheetTest, GapLRDefaultsToGap) {
    MarkCards();
    m_profile.Set("Default", "Gap", "25");
    m_profile.Set("Option", "Line", "2");
    std::vector<CPoint> expected = {{15, -5}, {398, -5}, {15, -246}, {398, -246}};
    EXPECT_EQ(TextPlaces(TraceDraw(m_sheet)), expected);
    // A GapLR of 0 counts as set and does not fall back to Gap: the second column moves to 15 +
    // 358 = 373 while the rows stay.
    m_profile.Set("Default", "GapLR", "0");
    expected = {{15, -5}, {373, -5}, {15, -246}, {373, -246}};
    EXPECT_EQ(TextPlaces(TraceDraw(m_sheet)), expected);
}

TEST_F(SheetTest, ZeroGapsShareCutLines) {
    m_profile.Set("Default", "Gap", "0");
    m_profile.Set("Option", "Line", "2");
    const auto lines = Lines(TraceDraw(m_sheet));
    // Row 0's bottom edge is row 1's top edge; column 0's right edge is column 1's left edge.
    EXPECT_EQ(lines[1].y1, lines[2].y1);
    EXPECT_EQ(lines[5].x1, lines[6].x1);
}

// A column count of 0 acts as one for the cards but stays 0 for the cut lines. These end at 10 +
// 10 + 0 * 368 = 20, and the four default rows give 4 * 2 = 8 of them.
TEST_F(SheetTest, ColumnZeroStillDrawsOneCardPerRow) {
    MarkCards();
    m_profile.Set("Option", "Column", "0");
    const auto records = TraceDraw(m_sheet);
    EXPECT_EQ(TextPlaces(records).size(), 4u);
    for (const CPoint& pt : TextPlaces(records))
        EXPECT_EQ(pt.x, 15);
    for (const CLine& line : Lines(records)) {
        EXPECT_EQ(line.x1, 10);
        EXPECT_EQ(line.x2, 20) << "horizontal cut lines only; no vertical ones";
    }
    EXPECT_EQ(Lines(records).size(), 8u);
}

// Unlike a column count of 0, a row count of 0 gives no card. The verticals of both columns still
// run from -5 to -10 - 0 * 226 = -10.
TEST_F(SheetTest, LineZeroDrawsNoCardsAndShortVerticalCuts) {
    MarkCards();
    m_profile.Set("Option", "Line", "0");
    const auto records = TraceDraw(m_sheet);
    EXPECT_TRUE(TextPlaces(records).empty());
    const std::vector<CLine> expected = {
        {15, -5, 15, -10}, {373, -5, 373, -10}, {383, -5, 383, -10}, {741, -5, 741, -10}};
    EXPECT_EQ(Lines(records), expected);
}

// Numbers are read from the front of the text: a leading blank is skipped and reading stops at the
// first character that is no digit, so " 50mm" gives 50 and "1列" gives 1.
TEST_F(SheetTest, OffsetsAndTextNumbers) {
    MarkCards();
    m_profile.Set("Option", "Top", "100");
    m_profile.Set("Option", "Left", " 50mm");
    m_profile.Set("Option", "Column", "1列");
    m_profile.Set("Option", "Line", "abc");
    EXPECT_TRUE(TextPlaces(TraceDraw(m_sheet)).empty())
        << "a count that is not a number reads as 0";
    m_profile.Set("Option", "Line", "1");
    const auto records = TraceDraw(m_sheet);
    // A card lies 5 to the right of the Left offset and 5 above the Top one: 50 + 5 = 55 and -100
    // + 5 = -95. The cut line begins at the Left offset itself.
    EXPECT_EQ(TextPlaces(records), (std::vector<CPoint>{{55, -95}}));
    EXPECT_EQ(Lines(records).front(), (CLine{50, -95, 50 + 10 + 368, -95}));
}

// Columns count from 0, so only the middle one of three takes CurTitle2 and each row runs A, B, A.
// One serial runs through both titles from A's Initial, and after six cards the next number is 7.
TEST_F(SheetTest, SecondTitleInOddColumnsWithOneSerialCounter) {
    m_profile.Set("Option", "Column", "3");
    m_profile.Set("Option", "Line", "2");
    m_profile.Set("Option", "CurTitle", "A");
    m_profile.Set("Option", "CurTitle2", "B");
    m_profile.Set("A", "シリアル", "A%i");
    m_profile.Set("A", "Max", "100");
    m_profile.Set("B", "シリアル", "B%i");
    m_profile.Set("A", "Initial", "1");
    EXPECT_EQ(Texts(TraceDraw(m_sheet)), QStringList({"A1", "B2", "A3", "A4", "B5", "A6"}));
    EXPECT_EQ(m_sheet.GetSerial(), 7);
    EXPECT_EQ(m_sheet.GetLastTitle(), "A") << "the title of the last card drawn";
    // A card whose text has no %i uses up no number, so the A cards now run from 1 to 4. This draw
    // also begins at A1 again: the serial restarts with each draw and does not go on from 7.
    m_profile.Set("B", "シリアル", "none");
    EXPECT_EQ(Texts(TraceDraw(m_sheet)), QStringList({"A1", "none", "A2", "A3", "none", "A4"}));
}

TEST_F(SheetTest, SecondTitleDefaultsToCurrentTitle) {
    m_profile.Set("Option", "CurTitle", "X");
    MarkCards("X", "x");
    m_profile.Set("Option", "Line", "1");
    EXPECT_EQ(Texts(TraceDraw(m_sheet)), QStringList({"x", "x"}));
    EXPECT_EQ(m_sheet.GetLastTitle(), "X");
}

TEST_F(SheetTest, GuideGridWhileItemDialogIsOpen) {
    MarkCards();
    m_profile.Set("Option", "Hojosen", "65280");
    m_sheet.SetSingleCard(1);
    const auto records = TraceDraw(m_sheet);
    EXPECT_EQ(TextPlaces(records), (std::vector<CPoint>{{15, -5}}));

    std::vector<QJsonObject> vertical, horizontal, cut;
    for (const QJsonObject& r : OfKind(records, "line")) {
        // Pen width separates the grid from the cut lines. A grid line that does not span the card
        // height plus the gap, -5 to -231, falls into horizontal, where the counts or coordinates
        // below catch it.
        if (r["pen"].toObject()["width"].toInt() == 0)
            cut.push_back(r);
        else if (r["x1"] == r["x2"] && r["y1"].toInt() == -5 && r["y2"].toInt() == -231)
            vertical.push_back(r);
        else
            horizontal.push_back(r);
    }
    // There is one grid line for every full 10 units of the card: 358 / 10 = 35 and 216 / 10 = 21.
    ASSERT_EQ(vertical.size(), 35u);
    ASSERT_EQ(horizontal.size(), 21u);
    for (size_t i = 0; i < vertical.size(); ++i) {
        // The first line stands 10 inside the card's left edge at 15, so i = 0 gives 25 and i = 34
        // gives 365, still short of the right edge at 373.
        EXPECT_EQ(vertical[i]["x1"].toInt(), 10 + 15 + 10 * int(i));
        const QString strStyle = vertical[i]["pen"].toObject()["style"].toString();
        // The tenth lines must be tested first, since each of them is a fifth line too: i = 4
        // gives dashdotdot, i = 9 dashdot and i = 14 dashdotdot again.
        const char* pszExpected = i % 10 == 9 ? "dashdot" : i % 5 == 4 ? "dashdotdot" : "dot";
        EXPECT_EQ(strStyle, pszExpected) << "line " << i + 1;
        EXPECT_EQ(vertical[i]["pen"].toObject()["color"].toInt(), 65280);
    }
    for (size_t i = 0; i < horizontal.size(); ++i) {
        EXPECT_EQ(horizontal[i]["y1"].toInt(), -5 - 10 * int(i + 1));
        EXPECT_EQ(horizontal[i]["x1"].toInt(), 10);
        EXPECT_EQ(horizontal[i]["x2"].toInt(), 10 + 358 + 10 + 10);
    }
    // The single card's own cut lines: two horizontal, two vertical.
    EXPECT_EQ(cut.size(), 4u);
    // The grid comes before the card.
    EXPECT_EQ(records.front()["op"].toString(), "line");
}

// In whole numbers 9 / 10 is 0, so neither direction gets a grid line and only lines of the cut
// line pen may remain.
TEST_F(SheetTest, GuideGridOfTinyCardIsEmpty) {
    m_profile.Set("Default", "Width", "9");
    m_profile.Set("Default", "Height", "9");
    m_sheet.ReadDesign();
    m_sheet.SetSingleCard(1);
    for (const QJsonObject& r : OfKind(TraceDraw(m_sheet), "line"))
        EXPECT_EQ(r["pen"].toObject()["width"].toInt(), 0);
}

// Height and width fall back together: a 0 in either, written or read from text that is no number,
// restores both defaults. Only 0 has this effect, so -5 by 7 is kept as it stands.
TEST_F(SheetTest, CardSizeDefaultsTogether) {
    struct {
        const char* pszHeight;
        const char* pszWidth;
        int nHeight, nWidth;
    } cases[] = {
        {"0", "400", 216, 358}, {"100", "0", 216, 358}, {"100", "200", 100, 200},
        {"x", "x", 216, 358},   {"-5", "7", -5, 7},
    };
    for (const auto& c : cases) {
        m_profile.Set("Default", "Height", c.pszHeight);
        m_profile.Set("Default", "Width", c.pszWidth);
        m_sheet.ReadDesign();
        EXPECT_EQ(m_sheet.GetDesign().layout.nHeight, c.nHeight)
            << c.pszHeight << " " << c.pszWidth;
        EXPECT_EQ(m_sheet.GetDesign().layout.nWidth, c.nWidth) << c.pszHeight << " " << c.pszWidth;
        // The title's width text follows the size in use, not the profile's text: "400" with a
        // height of 0 gives "358".
        EXPECT_EQ(m_sheet.GetDesign().title.strWidth, QString::number(c.nWidth));
    }
}

// Initial 5 is already past Max 4, so no card has a number left. That blanks the whole card, name
// included, while the cut lines of four rows and two columns are still drawn.
TEST_F(SheetTest, ExhaustedSerialLeavesCardsBlankButCutLines) {
    m_profile.Set("Default", "シリアル", "%i");
    m_profile.Set("Default", "氏名1", "name");
    m_profile.Set("Default", "Initial", "5");
    m_profile.Set("Default", "Max", "4");
    const auto records = TraceDraw(m_sheet);
    EXPECT_TRUE(OfKind(records, "text").empty());
    EXPECT_EQ(Lines(records).size(), 4u * 2 + 2 * 2);
}

// The default 2 x 2 sheet: cards 358 x 216 at x 15 and 383, y -5 and -231, gaps 10.
TEST_F(SheetTest, CropMarksAtTheCardCorners) {
    MarkCards();
    m_profile.Set("Option", "Line", "2");
    m_profile.Set("Default", "CropMarks", "1");
    const auto records = TraceDraw(m_sheet);
    // Into the gaps of 10, each card's marks reach 3, leaving 4 clear between neighbours'.
    const std::vector<CLine> expected = {
        // Card (0, 0): 15 to the page's left edge, 5 to its top.
        {0, -5, 15, -5},
        {15, 0, 15, -5},
        {376, -5, 373, -5},
        {373, 0, 373, -5},
        {0, -221, 15, -221},
        {15, -224, 15, -221},
        {376, -221, 373, -221},
        {373, -224, 373, -221},
        // Card (0, 1).
        {380, -5, 383, -5},
        {383, 0, 383, -5},
        {761, -5, 741, -5},
        {741, 0, 741, -5},
        {380, -221, 383, -221},
        {383, -224, 383, -221},
        {761, -221, 741, -221},
        {741, -224, 741, -221},
        // Card (1, 0).
        {0, -231, 15, -231},
        {15, -228, 15, -231},
        {376, -231, 373, -231},
        {373, -228, 373, -231},
        {0, -447, 15, -447},
        {15, -467, 15, -447},
        {376, -447, 373, -447},
        {373, -467, 373, -447},
        // Card (1, 1).
        {380, -231, 383, -231},
        {383, -228, 383, -231},
        {761, -231, 741, -231},
        {741, -228, 741, -231},
        {380, -447, 383, -447},
        {383, -467, 383, -447},
        {761, -447, 741, -447},
        {741, -467, 741, -447},
    };
    // The order is part of the check: card by card, top corners before bottom ones, left before
    // right, the horizontal mark before the vertical one, each from its outer end towards the
    // card. Outer marks are 20 long where the page has room, such as 741 to 761, and shorter where
    // it ends.
    EXPECT_EQ(Lines(records), expected);
    for (const QJsonObject& r : OfKind(records, "line"))
        EXPECT_EQ(r["pen"].toObject(),
                  (QJsonObject{{"style", "solid"}, {"width", 0}, {"color", 0}}));
    // After the cards.
    EXPECT_EQ(records[4]["op"].toString(), "line");
    EXPECT_EQ(OfKind(records, "text").size(), 4u);
}

TEST_F(SheetTest, CropMarksWithoutGapsOnlyOutside) {
    m_profile.Set("Option", "Line", "2");
    m_profile.Set("Default", "Gap", "0");
    m_profile.Set("Default", "CropMarks", "1");
    // The four cards fill x 15 to 731, y -5 to -437; the shared edges are x 373 and y -221.
    const std::vector<CLine> lines = Lines(TraceDraw(m_sheet));
    // Four corners with two marks each and two shared edges with two ends each make 8 + 4 = 12.
    // Neighbours that meet at the end of a shared edge yield one mark there, not two.
    ASSERT_EQ(lines.size(), 12u) << "two at each sheet corner, one at each end of a shared edge";
    for (const CLine& line : lines) {
        const bool bOutside =
            std::max(line.x1, line.x2) <= 15 || std::min(line.x1, line.x2) >= 731 ||
            std::min(line.y1, line.y2) >= -5 || std::max(line.y1, line.y2) <= -437;
        EXPECT_TRUE(bOutside) << line.x1 << "," << line.y1 << " " << line.x2 << "," << line.y2;
    }
    // The mark above the shared vertical edge has only 5 up to the page's top, while the one right
    // of the shared horizontal edge gets its full 20, from 731 to 751.
    EXPECT_NE(std::find(lines.begin(), lines.end(), CLine{373, 0, 373, -5}), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), CLine{751, -221, 731, -221}), lines.end());
}

TEST_F(SheetTest, CropMarksNeverEnterACard) {
    m_profile.Set("Default", "CropMarks", "1");
    // The cases vary the room around the cards. With Left 0 and Top 5 the first card's corner is
    // at 5, 0, right at the page's top. The last case repeats the first in single-card mode.
    struct {
        int nGap, nGapLR, nColumns, nRows, nLeft, nTop;
        bool bSingle;
    } cases[] = {
        {10, 10, 2, 4, 10, 10, false}, {0, 0, 3, 3, 10, 10, false},  {30, 5, 3, 2, 0, 5, false},
        {15, 40, 2, 3, 50, 60, false}, {10, 10, 2, 4, 10, 10, true},
    };
    for (const auto& c : cases) {
        m_profile.Set("Default", "Gap", QString::number(c.nGap));
        m_profile.Set("Default", "GapLR", QString::number(c.nGapLR));
        m_profile.Set("Option", "Column", QString::number(c.nColumns));
        m_profile.Set("Option", "Line", QString::number(c.nRows));
        m_profile.Set("Option", "Left", QString::number(c.nLeft));
        m_profile.Set("Option", "Top", QString::number(c.nTop));
        m_sheet.SetSingleCard(c.bSingle);
        // The guide grid of the single card has wider pens.
        std::vector<CLine> marks;
        for (const QJsonObject& r : OfKind(TraceDraw(m_sheet), "line")) {
            if (r["pen"].toObject()["width"].toInt() == 0)
                marks.push_back(
                    {r["x1"].toInt(), r["y1"].toInt(), r["x2"].toInt(), r["y2"].toInt()});
        }
        const int nColumns = c.bSingle ? 1 : c.nColumns;
        const int nRows = c.bSingle ? 1 : c.nRows;
        if (c.bSingle) {
            // A single card has no neighbours to take marks away, so two remain at each of its
            // four corners.
            EXPECT_EQ(marks.size(), 8u);
        } else {
            EXPECT_GT(marks.size(), 8u);
        }
        for (const CLine& m : marks) {
            // GoogleTest evaluates the streamed part only when a check fails, so the message costs
            // nothing for marks that pass.
            const auto where = [&] {
                return ::testing::Message() << "gaps " << c.nGap << "/" << c.nGapLR << ": " << m.x1
                                            << "," << m.y1 << " " << m.x2 << "," << m.y2;
            };
            EXPECT_TRUE(m.x1 == m.x2 || m.y1 == m.y2) << where();
            EXPECT_GE(std::min(m.x1, m.x2), 0) << where();
            EXPECT_LE(std::max(m.y1, m.y2), 0) << where();
            // The mark is straight, so one of the two differences is 0 and the sum is its length.
            EXPECT_LE(std::abs(m.x2 - m.x1) + std::abs(m.y2 - m.y1), 20) << where();
            for (int r = 0; r < nRows; ++r) {
                for (int col = 0; col < nColumns; ++col) {
                    // Repeats the placing rule of the sheet: with Left 10 and GapLR 10, column 1
                    // starts at 10 + 5 + 368 = 383. yt is the card's top edge, and its bottom is
                    // yt - 216.
                    const int xl = c.nLeft + 5 + col * (358 + c.nGapLR);
                    const int yt = -c.nTop + 5 - r * (216 + c.nGap);
                    // Open intervals: touching an edge or a corner is not entering.
                    const int nX1 = std::min(m.x1, m.x2), nX2 = std::max(m.x1, m.x2);
                    const int nY1 = std::min(m.y1, m.y2), nY2 = std::max(m.y1, m.y2);
                    // With gaps of 0, a vertical mark at x 373 is inside neither neighbour: 373 <
                    // 373 fails for the left card and 373 > 373 for the right one.
                    const bool bX =
                        nX1 == nX2 ? nX1 > xl && nX1 < xl + 358 : nX2 > xl && nX1 < xl + 358;
                    const bool bY =
                        nY1 == nY2 ? nY1 > yt - 216 && nY1 < yt : nY2 > yt - 216 && nY1 < yt;
                    EXPECT_FALSE(bX && bY) << where() << " enters card " << r << "," << col;
                }
            }
        }
    }
}

TEST_F(SheetTest, CropMarksOffOrMissingKeepsTheCutLines) {
    for (bool bSingle : {false, true}) {
        m_profile.WriteBytes("");
        MarkCards();
        m_profile.Set("Default", "シリアル", "%i");
        m_sheet.SetSingleCard(bSingle);
        // Traced before this round sets any CropMarks key, to serve as the reference. With the
        // serial in the text, equal traces also need each draw to start from the same number.
        const auto absent = TraceDraw(m_sheet);
        m_profile.Set("Default", "CropMarks", "0");
        EXPECT_EQ(TraceDraw(m_sheet), absent);
        m_profile.Set("Default", "CropMarks", "1");
        // Shows that the key does change the trace, without which the equal comparisons around it
        // would prove nothing.
        EXPECT_NE(TraceDraw(m_sheet), absent);
        // Another title's key does not count.
        m_profile.Set("Default", "CropMarks", "0");
        m_profile.Set("Other", "CropMarks", "1");
        EXPECT_EQ(TraceDraw(m_sheet), absent);
    }
}

// NoCutLine overrides CropMarks on the full sheet and for the single card alike, so turning the
// cut lines off never brings marks in their place.
TEST_F(SheetTest, NoCutLineDrawsNoCropMarks) {
    m_profile.Set("Default", "NoCutLine", "1");
    m_profile.Set("Default", "CropMarks", "1");
    EXPECT_TRUE(Lines(TraceDraw(m_sheet)).empty());
    m_sheet.SetSingleCard(1);
    for (const QJsonObject& r : OfKind(TraceDraw(m_sheet), "line"))
        EXPECT_EQ(r["pen"].toObject()["width"].toInt(), 1) << "only the guide grid";
}

} // namespace
