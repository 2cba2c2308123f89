// A merge list on the sheet: each printed card shows its person, in the card's own layout.
#include "TempProfile.h"
#include "TraceHelpers.h"
#include "view/MergeList.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Prints and draws the sheet with a merge list attached and checks whose texts land on which card.
// Grid() sets the card layout in the profile; Load() writes a CSV file, reads it into m_list and
// hands the sheet a pointer to it. From then on the list supplies the texts of the items its
// header names, and the profile supplies the rest, until SetMerge(nullptr) detaches it. Page texts
// are compared for the merged cards, and the remaining records against a job without a list.
std::vector<QJsonObject> NotText(const std::vector<QJsonObject>& records) {
    std::vector<QJsonObject> out;
    for (const QJsonObject& r : records) {
        if (r["op"].toString() != "text")
            out.push_back(r);
    }
    return out;
}

class MergeSheetTest : public ::testing::Test {
protected:
    CTempProfile m_profile;
    CCardSheet m_sheet;
    CMergeList m_list;
    void SetUp() override {
        m_profile.Set("Default", "シリアル", "%i");
        m_profile.Set("Default", "Initial", "1");
        m_profile.Set("Default", "Max", "100");
        // Holds for jobs without a list. With one attached, the number of its cards decides the
        // page count.
        m_profile.Set("Default", "MaxPage", "7");
        // "T" and "t" are the card's own texts. They show up on a merged card when the list has no
        // column for that item.
        m_profile.Set("Default", "氏名1", "T");
        m_profile.Set("Default", "電話", "t");
        m_sheet.ReadTitle();
    }
    void Grid(int nColumns, int nLines) {
        m_profile.Set("Option", "Column", QString::number(nColumns));
        m_profile.Set("Option", "Line", QString::number(nLines));
    }
    // A failing ASSERT in here leaves this helper but not the test that called it.
    void Load(const QString& strCsv) {
        const QString strPath = m_profile.Dir() + "/list.csv";
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(strCsv.toUtf8());
        // Closed first so that the bytes are on disk when Load() opens the file again.
        file.close();
        ASSERT_TRUE(m_list.Load(strPath));
        m_sheet.SetMerge(&m_list);
    }
    int PageCount() {
        CPrintInfo info;
        // In MFC terms, a direct job is prepared without showing the print dialog.
        info.m_bDirect = true;
        EXPECT_TRUE(m_sheet.OnPreparePrinting(&info));
        return info.GetMaxPage();
    }
};

TEST_F(MergeSheetTest, EachCardOfTheJobShowsItsPerson) {
    const struct {
        const char* pszName;
        int nColumns, nLines;
        QString strCsv;
        // Texts of each page, card by card: serial, 氏名1, 電話. In the copies case 3 + 0 + 2 = 5
        // cards fill a page of four, and the fifth moves to a second page with the serial running
        // on.
        std::vector<QStringList> pages;
    } cases[] = {
        {"three people on 2 x 5",
         2,
         5,
         u"氏名1,電話\nA,1\nB,2\nC,3\n"_s,
         {{"1", "A", "1", "2", "B", "2", "3", "C", "3"}}},
        {"copies, the serial running on",
         2,
         2,
         u"氏名1,枚数\nA,3\nB,0\nC,2\n"_s,
         {{"1", "A", "t", "2", "A", "t", "3", "A", "t", "4", "C", "t"}, {"5", "C", "t"}}},
        {"empty cells draw nothing", 2, 1, u"電話,氏名1\nx,\n,B\n"_s, {{"1", "x", "2", "B"}}},
        {"a row with a problem is left out",
         1,
         2,
         u"氏名1\nA\n\"B\nb\"\nC\n"_s,
         {{"1", "A", "t", "2", "C", "t"}}},
        {"the serial item from the list",
         2,
         1,
         u"シリアル,氏名1\nS%i,A\n,B\n"_s,
         {{"S1", "A", "t", "B", "t"}}},
        {"no usable row: one blank page", 2, 4, u"氏名1\n\"A\nB\"\n"_s, {{}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        Grid(c.nColumns, c.nLines);
        Load(c.strCsv);
        EXPECT_EQ(PageCount(), int(c.pages.size()));
        const auto records = TracePrint(m_sheet);
        EXPECT_EQ(PageTexts(records), c.pages);
        // Cards past the last one are blank; the cut lines are all there.
        m_sheet.SetMerge(nullptr);
        // The plain job needs the same number of pages, or its page records would not match.
        m_profile.Set("Default", "MaxPage", QString::number(c.pages.size()));
        EXPECT_EQ(NotText(records), NotText(TracePrint(m_sheet)));
    }
}

TEST_F(MergeSheetTest, SecondTitleShowsTheSamePersonInItsLayout) {
    Grid(3, 1);
    m_profile.Set("Option", "CurTitle2", "Second");
    m_profile.Set("Second", "シリアル", "S%i");
    m_profile.Set("Second", "氏名1", "U");
    m_profile.Set("Second", "氏名1xpos", "40");
    m_profile.Set("Second", "肩書き1", "Sub");
    Load(u"氏名1\nA\nB\nC\n"_s);
    const auto records = TracePrint(m_sheet);
    // The second title takes the middle column. Its "U" gives way to the person's name, while
    // "Sub" stays because the list has no such column.
    EXPECT_EQ(PageTexts(records),
              std::vector<QStringList>({{"1", "A", "t", "S2", "B", "Sub", "3", "C", "t"}}));
    const auto texts = OfKind(records, "text");
    ASSERT_EQ(texts.size(), 9u);
    // Columns are 368 units apart, at 15, 383 and 751. The second title's own xpos of 40 is added
    // to its column.
    EXPECT_EQ(texts[4]["x"].toInt(), 383 + 40);
    EXPECT_EQ(texts[1]["x"].toInt(), 15);
    EXPECT_EQ(texts[7]["x"].toInt(), 751);
}

TEST_F(MergeSheetTest, ScreenShowsTheFirstPersonOnEveryCard) {
    Grid(2, 2);
    Load(u"氏名1,枚数\nA,0\nB,1\nC,1\n"_s);
    // A has 0 copies, so the first person to be printed is B. The serial still runs from card to
    // card.
    EXPECT_EQ(Texts(TraceDraw(m_sheet)),
              QStringList({"1", "B", "t", "2", "B", "t", "3", "B", "t", "4", "B", "t"}));
}

TEST_F(MergeSheetTest, WithoutAListNothingChanges) {
    Grid(2, 3);
    const auto print = TracePrint(m_sheet);
    const auto screen = TraceDraw(m_sheet);
    Load(u"氏名1\nA\n"_s);
    // Makes sure the list had an effect, so that the equal results after detaching it mean
    // something.
    EXPECT_NE(TracePrint(m_sheet), print);
    m_sheet.SetMerge(nullptr);
    EXPECT_EQ(PageCount(), 7);
    EXPECT_EQ(TracePrint(m_sheet), print);
    EXPECT_EQ(TraceDraw(m_sheet), screen);
    EXPECT_EQ(PageTexts(print).size(), 7u);
    // Six cards a page, so page 7 begins at 6 * 6 + 1 = 37.
    EXPECT_EQ(PageTexts(print)[6].first(), "37");
}

TEST_F(MergeSheetTest, TheBatchToolDrawsTheSameJob) {
    Grid(3, 2);
    m_profile.Set("Option", "CurTitle2", "Second");
    m_profile.Set("Second", "シリアル", "S%i");
    m_profile.Set("Second", "肩書き1", "Sub");
    m_profile.Set("Second", "肩書き1ypos", "30");
    Load(u"氏名1,肩書き1,枚数\nA,a,5\nB,,1\nC,c,8\n"_s);
    ASSERT_EQ(PageCount(), 3);
    QProcess tool;
    // The tool is a separate process and reads the profile and the list from disk. With "-" its
    // trace arrives on standard output.
    tool.start(QStringLiteral(ZARVOK_BIN_DIR) + "/zarvok-print",
               {"--profile", m_profile.Path(), "--merge", m_list.GetPath(), "-"});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const auto records = TracePrint(m_sheet);
    EXPECT_EQ(ParseTrace(tool.readAllStandardOutput()), records);
    // 5 + 1 + 8 = 14 cards leave two for page 3. Each layout also shows items it has no text for
    // itself, since the list supplies them: 肩書き1 on the first card and 氏名1 on the second.
    EXPECT_EQ(PageTexts(records).back(), QStringList({"13", "C", "c", "t", "S14", "C", "c"}));
}

} // namespace
