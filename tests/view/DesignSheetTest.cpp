// A design built in code is drawn without a profile: the sheet reads no store.
#include "TraceHelpers.h"
#include "settings/ProfileStore.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Draws and prints sheets whose design is put together in code, and checks the traced texts and
// lines against positions worked out by hand. SetUp points the application profile at a path with
// no file and notes its parse count; each test then hands a CCardDesign to a CCardSheet and traces
// it; TearDown fails the test if the count moved or the directory came into being. The old path is
// put back last, so the comparison covers just the test's own work.
class DesignSheetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A store that points where no file is, to see that nothing looks there.
        m_strOldPath = GetAppProfile().GetPath();
        GetAppProfile().SetPath(m_dir.filePath("none/zarvok.ini"));
        m_nParses = GetAppProfile().GetParseCount();
    }
    void TearDown() override {
        EXPECT_EQ(GetAppProfile().GetParseCount(), m_nParses) << "the sheet read the profile";
        EXPECT_FALSE(QFile::exists(m_dir.filePath("none")));
        GetAppProfile().SetPath(m_strOldPath);
    }
    QTemporaryDir m_dir;
    QString m_strOldPath;
    int m_nParses = 0;
};

CCardDesign TwoTitles() {
    CCardDesign design;
    // Three columns and two rows of 300 x 100 cards, 20 between rows, 30 between columns, 40 from
    // the top and 50 from the left.
    design.layout = CCardLayout{3, 2, 300, 100, 20, 30, 40, 50};
    design.title.strName = "A";
    design.title.FindItem("氏名1")->strText = "a";
    design.title.FindItem("氏名1")->nX = 7;
    design.title.FindItem("氏名1")->nY = 9;
    design.title.FindItem("氏名1")->bFont = false;
    design.title.FindItem("シリアル")->strText = "No.%i";
    design.title.FindItem("シリアル")->bFont = false;
    design.title.serial = {5, 100};
    design.title.lines[0] = CLineDesign{0, 0, 10, 0, 2, RGB(0, 0, 255)};
    // B starts as a full copy, decoration line and serial range included, so its item positions
    // stay A's; just its name, its text and its empty serial text differ.
    design.title2 = design.title;
    design.title2.strName = "B";
    design.title2.FindItem("氏名1")->strText = "b";
    design.title2.FindItem("シリアル")->strText.clear();
    return design;
}

struct CText {
    QString strText;
    int x, y;
    bool operator==(const CText&) const = default;
};

std::vector<CText> TextsAt(const std::vector<QJsonObject>& records) {
    std::vector<CText> texts;
    for (const QJsonObject& r : OfKind(records, "text"))
        texts.push_back({r["text"].toString(), r["x"].toInt(), r["y"].toInt()});
    return texts;
}

} // namespace

TEST_F(DesignSheetTest, DrawsTheCardsOfADesignBuiltInCode) {
    CCardSheet sheet;
    sheet.SetDesign(TwoTitles());
    const auto records = TraceDraw(sheet);
    // Columns at 50 + 5 + c * (300 + 30), rows at -40 + 5 - r * (100 + 20); B's cards unnumbered.
    const std::vector<CText> expected = {
        {"No.5", 55, -35},   {"a", 62, -44},     {"b", 392, -44}, {"No.6", 715, -35},
        {"a", 722, -44},     {"No.7", 55, -155}, {"a", 62, -164}, {"b", 392, -164},
        {"No.8", 715, -155}, {"a", 722, -164},
    };
    EXPECT_EQ(TextsAt(records), expected);
    // Four cards of A take 5 to 8, so the counter is left at the next free number.
    EXPECT_EQ(sheet.GetSerial(), 9);
    EXPECT_EQ(sheet.GetLastTitle(), "A");
    // The decoration line of each card, in the design's pen, after its texts.
    const auto lines = OfKind(records, "line");
    const auto blue = std::count_if(lines.begin(), lines.end(), [](const QJsonObject& r) {
        return r["pen"].toObject()["color"].toInt() == int(RGB(0, 0, 255));
    });
    // Three columns by two rows; B has the line too, through the copy.
    EXPECT_EQ(blue, 6);
    EXPECT_EQ(records.back()["op"].toString(), "line") << "cut lines close the sheet";
}

TEST_F(DesignSheetTest, TheLayoutPlacesTheCutLinesAndTheSingleCard) {
    CCardDesign design;
    design.layout = CCardLayout{1, 1, 100, 50, 10, 10, 20, 30};
    CCardSheet sheet;
    sheet.SetDesign(design);
    const auto lines = OfKind(TraceDraw(sheet), "line");
    // One card has two horizontal cut lines, then two vertical ones: -15 - 50 = -65 and 35 + 100 =
    // 135.
    ASSERT_EQ(lines.size(), 4u);
    // The card's top edge at -20 + 5, its left at 30 + 5.
    EXPECT_EQ(lines[0]["y1"].toInt(), -15);
    EXPECT_EQ(lines[1]["y1"].toInt(), -65);
    EXPECT_EQ(lines[2]["x1"].toInt(), 35);
    EXPECT_EQ(lines[3]["x1"].toInt(), 135);

    design.title.bNoCutLine = true;
    sheet.SetDesign(design);
    EXPECT_TRUE(OfKind(TraceDraw(sheet), "line").empty());
    sheet.SetSingleCard(true);
    EXPECT_FALSE(OfKind(TraceDraw(sheet), "line").empty()) << "the guide grid";
}

TEST_F(DesignSheetTest, PrintsTheDesignsPagesWithoutAFile) {
    CCardDesign design = TwoTitles();
    design.title.nMaxPage = 2;
    CCardSheet sheet;
    sheet.SetDesign(design);
    const auto pages = PageTexts(TracePrint(sheet));
    ASSERT_EQ(pages.size(), 2u);
    // Four numbered cards a page from 5: page 1 ends with No.8.
    EXPECT_EQ(pages[1].front(), "No.9") << "page 2 goes on where page 1 stopped";
}
