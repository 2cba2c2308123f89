// A merge list on the sheet: each printed card shows its person, in the card's own layout.
#include "TempProfile.h"
#include "TraceHelpers.h"
#include "settings/MergeList.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <random>

using namespace Qt::StringLiterals;

namespace {

// Attaches a merge list to a sheet, traces what the sheet prints or draws, and checks whose texts
// land on which card, in what layout and with what serial number. The fixture's members carry the
// state: settings go into a temporary profile, Load writes a CSV, reads it into the list and hands
// the sheet a pointer to that same list, and the trace helpers turn the output into records. Tests
// compare the texts page by page; this function gives the remaining records, for checking that
// they do not depend on the list.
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
    CProfileSheet m_sheet;
    CMergeList m_list;
    // T and t mark the two items: a list column replaces them, and where the list has no such
    // column they show on the card. MaxPage 7 counts without a list; with one the job sets the
    // pages.
    void SetUp() override {
        m_profile.Set("Default", "シリアル", "%i");
        m_profile.Set("Default", "Initial", "1");
        m_profile.Set("Default", "Max", "100");
        m_profile.Set("Default", "MaxPage", "7");
        m_profile.Set("Default", "氏名1", "T");
        m_profile.Set("Default", "電話", "t");
        m_sheet.ReadDesign();
    }
    // Runs after ReadDesign in SetUp, and no test calls that again: the sheet has to take up these
    // settings by itself before it prints.
    void Grid(int nColumns, int nLines) {
        m_profile.Set("Option", "Column", QString::number(nColumns));
        m_profile.Set("Option", "Line", QString::number(nLines));
    }
    void Load(const QString& strCsv) {
        const QString strPath = m_profile.Dir() + "/list.csv";
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(strCsv.toUtf8());
        file.close();
        ASSERT_TRUE(m_list.Load(strPath));
        m_sheet.SetMerge(&m_list);
    }
    int PageCount() {
        CPrintInfo info;
        // Direct printing, as in MFC, goes ahead without the print dialog, which a test could not
        // answer.
        info.m_bDirect = true;
        EXPECT_TRUE(m_sheet.OnPreparePrinting(&info));
        return info.GetMaxPage();
    }
};

TEST_F(MergeSheetTest, EachCardOfTheJobShowsItsPerson) {
    // In the copies case four cards make a page: A, A, A and C fill page 1, C's second copy opens
    // page 2 with serial 5, and B with 0 copies takes neither card nor number. In the last case
    // S%i from the list wins over the title's %i, and B's empty cell draws no serial.
    const struct {
        const char* pszName;
        int nColumns, nLines;
        QString strCsv;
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
        // The same number of pages without a list gives the reference. The value stays in the
        // profile, but the next case counts its pages from its own list.
        m_profile.Set("Default", "MaxPage", QString::number(c.pages.size()));
        EXPECT_EQ(NotText(records), NotText(TracePrint(m_sheet)));
    }
}

// A job without cards has no page to print, not one of cut lines only.
TEST_F(MergeSheetTest, AJobWithoutCardsDoesNotPrint) {
    const struct {
        const char* pszName;
        QString strCsv;
        int nUntick; // a row to untick, or -1
    } cases[] = {
        {"header only", u"氏名1\n"_s, -1},
        {"no usable row", u"氏名1\n\"A\nB\"\n"_s, -1},
        {"every 枚数 0", u"氏名1,枚数\nA,0\nB,0\n"_s, -1},
        {"the one row unticked", u"氏名1\nA\n"_s, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        Load(c.strCsv);
        if (c.nUntick >= 0) {
            m_list.SetRowSelected(c.nUntick, false);
            // Handed over again after the untick, so the sheet meets the list with no card left.
            m_sheet.SetMerge(&m_list);
        }
        CPrintInfo info;
        info.m_bDirect = true;
        EXPECT_FALSE(m_sheet.OnPreparePrinting(&info));
    }
    Load(u"氏名1\nA\n"_s);
    CPrintInfo info;
    info.m_bDirect = true;
    EXPECT_TRUE(m_sheet.OnPreparePrinting(&info));
}

// The number runs over the job's numbered cards, page after page, from Initial; the person's
// シリアル cell decides which cards those are when the list has the column, the title's text
// when it has not.
TEST_F(MergeSheetTest, SerialsRunOverTheNumberedCardsAcrossPages) {
    const struct {
        const char* pszName;
        int nColumns, nLines;
        const char* pszSerialA; // the titles' serial texts
        // The second title takes the middle column. With %i and S as the titles' texts and no シリアル
        // column, the middle card takes no number, so the first page runs 1, S, 2 and the next
        // starts at 3.
        const char* pszSerialB; // nullptr: one title
        // With Max 3 the cards A, C and D use up the numbers; E would be 4 and stays blank as a
        // whole, while F, without a number, still prints.
        const char* pszMax;
        QString strCsv;
        std::vector<QStringList> pages;
    } cases[] = {
        {"every cell numbered, the title not",
         2,
         1,
         "",
         nullptr,
         "100",
         u"シリアル,氏名1\nNo.%i,A\nNo.%i,B\nNo.%i,C\nNo.%i,D\nNo.%i,E\n"_s,
         {{"No.1", "A", "t", "No.2", "B", "t"},
          {"No.3", "C", "t", "No.4", "D", "t"},
          {"No.5", "E", "t"}}},
        {"some cells empty, the title numbered",
         2,
         1,
         "%i",
         nullptr,
         "100",
         u"シリアル,氏名1\nNo.%i,A\n,B\nNo.%i,C\n,D\nNo.%i,E\n"_s,
         {{"No.1", "A", "t", "B", "t"}, {"No.2", "C", "t", "D", "t"}, {"No.3", "E", "t"}}},
        {"a cell without a number takes none",
         2,
         1,
         "%i",
         nullptr,
         "100",
         u"シリアル,氏名1\nX,A\nNo.%i,B\nX,C\nX,D\nNo.%i,E\n"_s,
         {{"X", "A", "t", "No.1", "B", "t"}, {"X", "C", "t", "X", "D", "t"}, {"No.2", "E", "t"}}},
        {"copies of a numbered person",
         2,
         1,
         "",
         nullptr,
         "100",
         u"シリアル,氏名1,枚数\n%i,A,3\n,B,1\n%i,C,2\n"_s,
         {{"1", "A", "t", "2", "A", "t"},
          {"3", "A", "t", "B", "t"},
          {"4", "C", "t", "5", "C", "t"}}},
        {"two titles, the cells decide for both",
         3,
         1,
         "",
         "S%i",
         "100",
         u"シリアル,氏名1\nN%i,A\n,B\nN%i,C\nN%i,D\nN%i,E\n,F\nN%i,G\n"_s,
         {{"N1", "A", "t", "B", "N2", "C", "t"},
          {"N3", "D", "t", "N4", "E", "F", "t"},
          {"N5", "G", "t"}}},
        {"two titles without the column: as the titles number",
         3,
         1,
         "%i",
         "S",
         "100",
         u"氏名1\nA\nB\nC\nD\nE\nF\nG\n"_s,
         {{"1", "A", "t", "S", "B", "2", "C", "t"},
          {"3", "D", "t", "S", "E", "4", "F", "t"},
          {"5", "G", "t"}}},
        {"past Max a numbered card stays blank",
         2,
         1,
         "",
         nullptr,
         "3",
         u"シリアル,氏名1\n%i,A\n,B\n%i,C\n%i,D\n%i,E\n,F\n"_s,
         {{"1", "A", "t", "B", "t"}, {"2", "C", "t", "3", "D", "t"}, {"F", "t"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        Grid(c.nColumns, c.nLines);
        m_profile.Set("Default", "シリアル", c.pszSerialA);
        m_profile.Set("Default", "Max", c.pszMax);
        if (c.pszSerialB) {
            m_profile.Set("Option", "CurTitle2", "Second");
            m_profile.Set("Second", "シリアル", c.pszSerialB);
        } else {
            // Naming the first title again gives one title for all columns, whatever an earlier
            // case left in the profile.
            m_profile.Set("Option", "CurTitle2", "Default");
        }
        Load(c.strCsv);
        ASSERT_EQ(PageCount(), int(c.pages.size()));
        EXPECT_EQ(PageTexts(TracePrint(m_sheet)), c.pages);
        // A page printed alone numbers as it does in the whole job.
        for (int nPage = 1; nPage <= int(c.pages.size()); ++nPage) {
            // Printed alone, page 3 of the first case still starts at No.5: its base has to come
            // from the job, as pages 1 and 2 are not drawn.
            const auto pages = PageTexts(TracePrint(m_sheet, nPage, nPage));
            ASSERT_EQ(pages.size(), 1u);
            EXPECT_EQ(pages[0], c.pages[size_t(nPage) - 1]) << "page " << nPage;
        }
        // The culled drawing counts the same numbers.
        CCardSheet::SetCullThreshold(0);
        EXPECT_EQ(PageTexts(TracePrint(m_sheet)), c.pages);
        CCardSheet::SetCullThreshold(4096);
    }
}

// Against the counter itself: after page p it stands where the job's page p + 1 starts.
TEST_F(MergeSheetTest, PageBaseMatchesTheCounterAfterThePageBefore) {
    std::mt19937 rng(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int nCase = 0; nCase < 30; ++nCase) {
        // pick includes both ends, so 0 columns can occur, and further down an Initial under zero
        // or above Max.
        Grid(pick(0, 4), pick(1, 3));
        m_profile.Set("Default", "シリアル", pick(0, 1) ? "%i" : "");
        m_profile.Set("Default", "Initial", QString::number(pick(-3, 5)));
        m_profile.Set("Default", "Max", QString::number(pick(0, 30)));
        QString strCsv = pick(0, 3) ? u"シリアル,氏名1,枚数\n"_s : u"氏名1,枚数\n"_s;
        const bool bSerial = strCsv.startsWith(u"シリアル"_s);
        for (int r = 0, nRows = pick(1, 12); r < nRows; ++r) {
            if (bSerial)
                strCsv += pick(0, 2) ? u"n%i,"_s : (pick(0, 1) ? u","_s : u"x,"_s);
            strCsv += QStringLiteral("P%1,%2\n").arg(r).arg(pick(0, 3));
        }
        Load(strCsv);
        m_sheet.SetSingleCard(pick(0, 5) == 0);
        CPrintInfo prepared;
        prepared.m_bDirect = true;
        // A job of copies 0 only does not print.
        const int nPages = m_sheet.OnPreparePrinting(&prepared) ? prepared.GetMaxPage() : 0;
        // The last page is left out, as there is no next one whose start could be compared.
        for (int nPage = 1; nPage < nPages; ++nPage) {
            // Each page is drawn by itself in a DC of its own, so OnPrint first has to set the
            // counter to the page's base; where it stops must be the next page's base, which
            // SerialBaseForPage gives without drawing.
            CPrintInfo info;
            info.m_nCurPage = nPage;
            info.SetMaxPage(nPages);
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            CTraceDC dc(&buffer, kA4);
            dc.SetPrinting(true);
            m_sheet.OnPrint(&dc, &info);
            EXPECT_EQ(m_sheet.GetSerial(), m_sheet.SerialBaseForPage(nPage + 1))
                << "case " << nCase << " page " << nPage << "\n"
                << strCsv.toStdString();
        }
        m_sheet.SetSingleCard(0);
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
    EXPECT_EQ(PageTexts(records),
              std::vector<QStringList>({{"1", "A", "t", "S2", "B", "Sub", "3", "C", "t"}}));
    const auto texts = OfKind(records, "text");
    ASSERT_EQ(texts.size(), 9u);
    // Columns are 368 apart: 15, 383 and 751. The middle card adds its own 40, the outer two keep
    // the first title's place.
    EXPECT_EQ(texts[4]["x"].toInt(), 383 + 40);
    EXPECT_EQ(texts[1]["x"].toInt(), 15);
    EXPECT_EQ(texts[7]["x"].toInt(), 751);
}

TEST_F(MergeSheetTest, ScreenShowsItsPageAsItPrints) {
    Grid(2, 2);
    Load(u"氏名1,枚数\nA,0\nB,1\nC,4\n"_s);
    EXPECT_EQ(Texts(TraceDraw(m_sheet)),
              QStringList({"1", "B", "t", "2", "C", "t", "3", "C", "t", "4", "C", "t"}));
    // Set by the drawing above, so it has to be asked after it: five cards on four places make two
    // pages.
    EXPECT_EQ(m_sheet.GetScreenPageCount(), 2) << "as the paint found the job";
    m_sheet.SetScreenPage(2);
    EXPECT_EQ(Texts(TraceDraw(m_sheet)), QStringList({"5", "C", "t"}))
        << "the cards past the job's last stay blank";
    EXPECT_EQ(m_sheet.GetScreenPage(), 2);
}

TEST_F(MergeSheetTest, WithoutAListNothingChanges) {
    Grid(2, 3);
    const auto print = TracePrint(m_sheet);
    const auto screen = TraceDraw(m_sheet);
    Load(u"氏名1\nA\n"_s);
    EXPECT_NE(TracePrint(m_sheet), print);
    m_sheet.SetMerge(nullptr);
    EXPECT_EQ(PageCount(), 7);
    EXPECT_EQ(TracePrint(m_sheet), print);
    EXPECT_EQ(TraceDraw(m_sheet), screen);
    EXPECT_EQ(PageTexts(print).size(), 7u);
    // Six cards a page: page 7 starts at 6 x 6 + 1 = 37.
    EXPECT_EQ(PageTexts(print)[6].first(), "37");
}

TEST_F(MergeSheetTest, TheBatchToolDrawsTheSameJob) {
    Grid(3, 2);
    m_profile.Set("Option", "CurTitle2", "Second");
    m_profile.Set("Second", "シリアル", "S%i");
    m_profile.Set("Second", "肩書き1", "Sub");
    m_profile.Set("Second", "肩書き1ypos", "30");
    Load(u"氏名1,肩書き1,枚数\nA,a,5\nB,,1\nC,c,8\n"_s);
    // 5 + 1 + 8 = 14 cards at six a page: two on the third, 13 in the first title and S14 in the
    // second.
    ASSERT_EQ(PageCount(), 3);
    QProcess tool;
    // The tool is a process of its own and gets the profile and the list by path; the closing -
    // has it write the trace to standard output.
    tool.start(QStringLiteral(ZARVOK_BIN_DIR) + "/zarvok-print",
               {"--profile", m_profile.Path(), "--merge", m_list.GetPath(), "-"});
    ASSERT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const auto records = TracePrint(m_sheet);
    EXPECT_EQ(ParseTrace(tool.readAllStandardOutput()), records);
    EXPECT_EQ(PageTexts(records).back(), QStringList({"13", "C", "c", "t", "S14", "C", "c"}));
}

} // namespace
