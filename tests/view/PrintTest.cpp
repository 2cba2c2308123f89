// Printing: the page limit and the serial numbers from page to page.
#include "TempProfile.h"
#include "TraceHelpers.h"

#include <gtest/gtest.h>
#include <random>

namespace {

// Both ends are included; an nTo below nFrom gives an empty list.
QStringList Numbers(int nFrom, int nTo) {
    QStringList list;
    for (int n = nFrom; n <= nTo; ++n)
        list << QString::number(n);
    return list;
}

// Three pages of eight cards use the numbers 1 to 24, well below the Max of 100, so a test meets
// the end of the numbers only if it lowers Max or prints more.
class PrintTest : public ::testing::Test {
protected:
    CTempProfile m_profile;
    CProfileSheet m_sheet;
    void SetUp() override {
        m_profile.Set("Default", "シリアル", "%i");
        m_profile.Set("Default", "Initial", "1");
        m_profile.Set("Default", "Max", "100");
        m_profile.Set("Default", "MaxPage", "3");
        m_sheet.ReadDesign();
    }
};

TEST_F(PrintTest, PagesRunOnFromPageToPage) {
    const auto pages = PageTexts(TracePrint(m_sheet));
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0], Numbers(1, 8));
    EXPECT_EQ(pages[1], Numbers(9, 16));
    EXPECT_EQ(pages[2], Numbers(17, 24));
    EXPECT_EQ(OfKind(TracePrint(m_sheet), "page").back()["n"].toInt(), 3);
}

// MaxPage alone decides how many pages there are. Page 2 stops after 10, and page 3 is still
// printed, without any text.
TEST_F(PrintTest, MaxEndsTheNumbers) {
    m_profile.Set("Default", "Max", "10");
    const auto pages = PageTexts(TracePrint(m_sheet));
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[1], Numbers(9, 10));
    EXPECT_TRUE(pages[2].isEmpty());
}

// Zero, negative and unreadable limits all give one page, and digits are read up to the first
// other character, so "5枚" is 5. Each limit is checked both as the maximum announced for the job
// and as the pages really printed.
TEST_F(PrintTest, PageLimit) {
    struct {
        const char* pszMaxPage;
        int nPages;
    } cases[] = {{"3", 3}, {"1", 1}, {"0", 1}, {"-2", 1}, {"abc", 1}, {"5枚", 5}};
    for (const auto& c : cases) {
        m_profile.Set("Default", "MaxPage", c.pszMaxPage);
        CPrintInfo info;
        info.m_bDirect = true;
        ASSERT_TRUE(m_sheet.OnPreparePrinting(&info));
        EXPECT_EQ(info.GetMaxPage(), c.nPages) << c.pszMaxPage;
        EXPECT_EQ(PageTexts(TracePrint(m_sheet)).size(), size_t(c.nPages)) << c.pszMaxPage;
    }
}

TEST_F(PrintTest, UnnumberedSecondTitleDoesNotSkipNumbers) {
    m_profile.Set("Option", "CurTitle2", "Plain");
    m_profile.Set("Plain", "氏名1", "-");
    const auto pages = PageTexts(TracePrint(m_sheet));
    ASSERT_EQ(pages.size(), 3u);
    // The two titles alternate along a row. Only the first uses up numbers, four to a page, so
    // page 2 begins at 5 and page 3 at 9.
    EXPECT_EQ(pages[1], QStringList({"5", "-", "6", "-", "7", "-", "8", "-"}));
    EXPECT_EQ(pages[2].first(), "9");
}

TEST_F(PrintTest, PartOfTheJobNumbersAsTheWholeJob) {
    m_profile.Set("Default", "MaxPage", "7");
    m_profile.Set("Default", "Max", "40");
    m_profile.Set("Option", "Column", "3");
    m_profile.Set("Option", "CurTitle2", "Plain");
    const auto all = PageTexts(TracePrint(m_sheet));
    // Nothing before page 5 is drawn here, so its first number has to be worked out. Eight numbers
    // a page make that 33; 40 ends page 5, and pages 6 and 7 are past Max.
    const auto part = PageTexts(TracePrint(m_sheet, 5, 7));
    ASSERT_EQ(all.size(), 7u);
    ASSERT_EQ(part.size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(part[i], all[4 + i]) << "page " << 5 + i;
    EXPECT_EQ(all[0].first(), "1");
    EXPECT_EQ(all[1].first(), "9") << "two numbered cards in each of four rows";
}

TEST_F(PrintTest, ScreenAlwaysShowsPageOne) {
    // Printing first moves the serial counter on; the draw that follows must start again from 1.
    TracePrint(m_sheet);
    EXPECT_EQ(Texts(TraceDraw(m_sheet)), Numbers(1, 8));
}

TEST_F(PrintTest, SingleCardModePrintsOneCardPerPage) {
    m_sheet.SetSingleCard(1);
    const auto pages = PageTexts(TracePrint(m_sheet));
    ASSERT_EQ(pages.size(), 3u);
    // With one card to a page, page 3 carries the number 3 and not 17.
    EXPECT_EQ(pages[2], QStringList({"3"}));
}

// Wherever the counter stood after a page is where the next page begins, for sheets of every
// shape and serial range.
TEST_F(PrintTest, PageBaseMatchesTheCounterAfterThePageBefore) {
    // The fixed seed repeats the same 60 cases on every run with the same standard library, so a
    // reported case number can be found again.
    std::mt19937 rng(42);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int nCase = 0; nCase < 60; ++nCase) {
        // The ranges go outside sensible values on purpose: column and row counts of 0 and -1, an
        // Initial above Max, and titles with or without a number in their serial text.
        m_profile.Set("Option", "Column", QString::number(pick(-1, 5)));
        m_profile.Set("Option", "Line", QString::number(pick(-1, 4)));
        m_profile.Set("Option", "CurTitle2", pick(0, 1) ? "Default" : "Other");
        m_profile.Set("Other", "シリアル", pick(0, 1) ? "o%i" : "o");
        m_profile.Set("Default", "シリアル", pick(0, 3) ? "%i" : "");
        m_profile.Set("Default", "Initial", QString::number(pick(-5, 20)));
        m_profile.Set("Default", "Max", QString::number(pick(-5, 60)));
        m_sheet.SetSingleCard(pick(0, 4) == 0);
        m_sheet.ReadDesign();
        for (int nPage = 1; nPage <= 4; ++nPage) {
            CPrintInfo info;
            // Each page is printed directly by its number, with a fresh print info and device.
            info.m_nCurPage = nPage;
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            CTraceDC dc(&buffer, kA4);
            dc.SetPrinting(true);
            m_sheet.OnPrint(&dc, &info);
            // The counter left by drawing a page is the reference for the formula, which reaches
            // the same number without drawing.
            EXPECT_EQ(m_sheet.GetSerial(), m_sheet.SerialBaseForPage(nPage + 1))
                << "case " << nCase << " page " << nPage;
        }
    }
}

TEST_F(PrintTest, FullSheetsMatchThePageFormula) {
    for (int nPage = 1; nPage <= 5; ++nPage)
        EXPECT_EQ(m_sheet.SerialBaseForPage(nPage), 1 + (nPage - 1) * 8);
    // 32760 + 8 is 32768, one past the largest number. Page 30000 must give the same, where
    // multiplying without a stop would give 272752.
    m_profile.Set("Default", "Initial", "32760");
    m_profile.Set("Default", "Max", "99999");
    EXPECT_EQ(m_sheet.SerialBaseForPage(2), 32768)
        << "Max reads as 32767; the counter stops past it";
    EXPECT_EQ(m_sheet.SerialBaseForPage(30000), 32768);
}

} // namespace
