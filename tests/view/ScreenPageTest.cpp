// The page the window shows: numbered and filled as that page prints, its count the job's, and
// the card under a point of the sheet.
#include "TempProfile.h"
#include "TestBytes.h"
#include "TraceHelpers.h"
#include "settings/MergeList.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Three columns alternate between the titles as Default, Second, Default, so a page of six cards
// has four numbered ones. The four pages run from 10 to 25 and do not reach Max.
class ScreenPageTest : public ::testing::Test {
protected:
    CTempProfile m_profile;
    CProfileSheet m_sheet;
    void SetUp() override {
        m_profile.Set("Option", "Column", "3");
        m_profile.Set("Option", "Line", "2");
        m_profile.Set("Option", "CurTitle2", "Second");
        m_profile.Set("Default", "シリアル", "%i");
        m_profile.Set("Default", "Initial", "10");
        m_profile.Set("Default", "Max", "40");
        m_profile.Set("Default", "MaxPage", "4");
        m_profile.Set("Second", "氏名1", "B");
    }
};

TEST_F(ScreenPageTest, EachPageShowsAsItPrints) {
    const struct {
        const char* pszName;
        QString strCsv; // empty: the title's own cards
        // Six cards fit a page. The first list has 5 + 0 + 9 = 14 cards and needs three pages; the
        // second has no count column, so its seven rows give one card each and need two.
        int nPages;
    } cases[] = {
        {"the title's MaxPage, the second title unnumbered", {}, 4},
        {"a list's pages", u"氏名1,枚数\nA,5\nC,0\nD,9\n"_s, 3},
        {"the list numbers by its serial cells",
         u"氏名1,シリアル\nA,x\nB,%i\nC,\nD,%i\nE,%i\nF,x\nG,%i\n"_s, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszName);
        CMergeList list;
        if (!c.strCsv.isEmpty()) {
            const QString strPath = m_profile.Dir() + "/list.csv";
            QFile file(strPath);
            // Both lists use the same path, so the file is truncated to leave nothing of the list
            // before.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.strCsv.toUtf8());
            // Closing writes out the buffered text before the list is loaded from the same path.
            file.close();
            ASSERT_TRUE(list.Load(strPath));
            m_sheet.SetMerge(&list);
        }
        // The sheet is shared by the cases, and the one before left it on its last page.
        m_sheet.SetScreenPage(1);
        TraceDraw(m_sheet);
        ASSERT_EQ(m_sheet.GetScreenPageCount(), c.nPages);
        for (int nPage = 1; nPage <= c.nPages; ++nPage) {
            m_sheet.SetScreenPage(nPage);
            EXPECT_EQ(Drawing(TraceDraw(m_sheet)), Drawing(TracePrint(m_sheet, nPage, nPage)))
                << "page " << nPage;
            EXPECT_EQ(m_sheet.GetScreenPage(), nPage);
        }
        m_sheet.SetScreenPage(c.nPages + 5);
        EXPECT_EQ(m_sheet.GetScreenPage(), c.nPages) << "past the end: the last page";
        EXPECT_EQ(Drawing(TraceDraw(m_sheet)), Drawing(TracePrint(m_sheet, c.nPages, c.nPages)));
        // The list ends with this pass of the loop, so the sheet must not keep its address.
        m_sheet.SetMerge(nullptr);
    }
}

TEST_F(ScreenPageTest, TheCardUnderAPoint) {
    TraceDraw(m_sheet);
    // Cards at x = 15, 383, 751 (358 wide, 10 apart) and y = -5, -231 (216 high, 10 apart).
    const struct {
        int x, y;
        // Cards count from 0 along each row: x = 800, y = -300 is column 2 of row 1, so 1 * 3 + 2
        // = 5. Far edges still belong to a card (15 + 358 = 373), while one unit further is the
        // gap. A point on no card gives -1.
        std::int64_t nCard;
    } cases[] = {
        {15, -5, 0},    {373, -221, 0},  {374, -100, -1}, {383, -100, 1},
        {800, -300, 5}, {100, -222, -1}, {100, -231, 3},  {14, -10, -1},
        {100, 0, -1},   {100, -448, -1}, {1110, -10, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(m_sheet.CardAt(CPoint{c.x, c.y}), c.nCard) << c.x << ", " << c.y;
    m_sheet.SetSingleCard(true);
    EXPECT_EQ(m_sheet.CardAt(CPoint{100, -100}), 0);
    // On the full grid this point lies on card 1, which starts at 383; in single card mode only
    // card 0 is left.
    EXPECT_EQ(m_sheet.CardAt(CPoint{400, -100}), -1);
}

} // namespace
