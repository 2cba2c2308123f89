// Grids far larger than the page: only what can show is drawn, and the numbers still count.
#include "TempProfile.h"
#include "TraceHelpers.h"
#include "settings/MergeList.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Records whose ink certainly falls on the surface: both drawings must hold each of them.
bool Inside(const QJsonObject& r, const CRect& rc) {
    // Records closer than this to the edge are left out of the comparison, where the two drawings
    // may differ.
    const int m = 5;
    auto inX = [&](int x) { return x >= rc.left + m && x <= rc.right - m; };
    // The top is the larger y here, so the margin is taken off the top and added to the bottom.
    auto inY = [&](int y) { return y <= rc.top - m && y >= rc.bottom + m; };
    // A text is judged by its starting point alone; one that starts outside and reaches in is not
    // demanded of either drawing.
    if (r["op"].toString() == "text")
        return inX(r["x"].toInt()) && inY(r["y"].toInt());
    if (r["op"].toString() == "line") {
        // A line counts when its extent overlaps the surface, even with both ends outside, as with
        // cut lines that run across the whole grid.
        const int x1 = r["x1"].toInt(), x2 = r["x2"].toInt();
        const int y1 = r["y1"].toInt(), y2 = r["y2"].toInt();
        return std::max(x1, x2) >= rc.left + m && std::min(x1, x2) <= rc.right - m &&
               std::max(y1, y2) >= rc.bottom + m && std::min(y1, y2) <= rc.top - m;
    }
    // Any other kind of record counts as inside, so both drawings must agree on it wherever it
    // lies.
    return true;
}

// Walks through all once and moves on in part at each match. Order therefore matters, and each
// record of all can serve only once, so a record drawn twice in part must occur twice in all. An
// empty part passes.
bool IsSubsequence(const std::vector<QJsonObject>& part, const std::vector<QJsonObject>& all) {
    size_t i = 0;
    for (const QJsonObject& r : all) {
        if (i < part.size() && part[i] == r)
            ++i;
    }
    return i == part.size();
}

std::vector<QJsonObject> Near(const std::vector<QJsonObject>& records, const CRect& rc) {
    std::vector<QJsonObject> out;
    for (const QJsonObject& r : records) {
        if (Inside(r, rc))
            out.push_back(r);
    }
    return out;
}

// The tests draw one design twice, first with a cull threshold so high that every card is looped
// over, then with 0, which forces culling, and compare the two traces, the counter and the last
// title. The full drawing is the reference.
class CullTest : public ::testing::Test {
protected:
    CTempProfile m_profile;
    CProfileSheet m_sheet;
    // The threshold is static and would otherwise stay changed for the tests that run afterwards.
    void TearDown() override { CCardSheet::SetCullThreshold(4096); }
    // Makes ink leave its own card, so that culling by the card's rectangle alone would lose some.
    // The first title's text starts 150 left of the card and its line runs from -50 to 500; the
    // second title's text lies 300 down and is turned by 180 degrees, so it runs to the left.
    void Design() {
        m_profile.Set("Option", "CurTitle2", "B");
        m_profile.Set("Default", "シリアル", "%i");
        m_profile.Set("Default", "氏名1", "氏名 very long text that reaches far to the right");
        m_profile.Set("Default", "氏名1xpos", "-150");
        m_profile.Set("Default", "Initial", "1");
        m_profile.Set("Default", "Max", "30000");
        m_profile.Set("Default", "Line1sx", "-50");
        m_profile.Set("Default", "Line1ex", "500");
        m_profile.Set("B", "住所1", "B");
        m_profile.Set("B", "住所1ypos", "300");
        m_profile.Set("B", "住所1Font", "-40 0 1800 0 400 0 0 0 128 1 2 1 1 0");
    }
};

TEST_F(CullTest, SameDrawingOnTheSurfaceAsTheFullLoop) {
    Design();
    struct {
        const char* pszColumns;
        const char* pszLines;
        const char* pszGapLR;
        CRect rcClip;
        // False for the surface far away from the grid, where neither drawing may have anything to
        // compare.
        bool bInk;
        const char* pszCropMarks = "0";
    } cases[] = {
        {"60", "70", "10", kA4, true},
        {"61", "70", "-500", CRect{-2000, 1000, 3000, -3000}, true},
        {"7", "70", "0", CRect{1000, -9000, 3000, -12000}, true},
        {"50", "50", "10", CRect{-100, 100, 100, -100}, true},
        {"40", "40", "10", CRect{-90000, -90000, -80000, -99000}, false},
        {"60", "70", "10", kA4, true, "1"},
        {"61", "70", "-500", CRect{-2000, 1000, 3000, -3000}, true, "1"},
        {"7", "70", "0", CRect{1000, -9000, 3000, -12000}, true, "1"},
        // Edges through the marks between columns 0 and 1 and rows 2 and 3; a crossing of gaps.
        {"50", "50", "35", CRect{380, -670, 420, -700}, true, "1"},
        {"50", "50", "35", CRect{760, -890, 808, -918}, true, "1"},
    };
    for (const auto& c : cases) {
        m_profile.Set("Option", "Column", c.pszColumns);
        m_profile.Set("Option", "Line", c.pszLines);
        m_profile.Set("Default", "GapLR", c.pszGapLR);
        m_profile.Set("Default", "CropMarks", c.pszCropMarks);
        m_sheet.ReadDesign();

        CCardSheet::SetCullThreshold(INT64_MAX);
        const auto full = TraceDraw(m_sheet, false, c.rcClip);
        const int nSerialFull = m_sheet.GetSerial();
        const QString strTitleFull = m_sheet.GetLastTitle();
        // Both drawings start counting from Initial again, so their final counters can be compared
        // directly.
        CCardSheet::SetCullThreshold(0);
        const auto culled = TraceDraw(m_sheet, false, c.rcClip);

        EXPECT_EQ(Near(culled, c.rcClip), Near(full, c.rcClip)) << c.pszColumns;
        // The culled drawing may hold extra records near the edge, but none that the full one
        // lacks, and in the same order.
        EXPECT_TRUE(IsSubsequence(culled, full)) << c.pszColumns;
        EXPECT_EQ(Near(full, c.rcClip).empty(), !c.bInk) << c.pszColumns;
        // Without this a drawing that culled nothing would pass all the other checks.
        EXPECT_LT(culled.size(), full.size() / 4) << c.pszColumns;
        // Skipped cards must still use up their numbers, or the visible ones after them would be
        // numbered wrongly.
        EXPECT_EQ(m_sheet.GetSerial(), nSerialFull) << c.pszColumns;
        EXPECT_EQ(m_sheet.GetLastTitle(), strTitleFull) << c.pszColumns;
    }
}

TEST_F(CullTest, LargestGridDrawsItsFirstPage) {
    Design();
    m_profile.Set("Option", "Column", "32767");
    m_profile.Set("Option", "Line", "32767");
    m_sheet.ReadDesign();
    // Runs at the normal threshold; 32767 x 32767 is over a billion cards, far too many to loop
    // over.
    const auto records = TraceDraw(m_sheet);
    // 2 columns and 5 rows of cards start on an A4 page (and their neighbours' text reaches in).
    const QStringList texts = Texts(records);
    EXPECT_TRUE(texts.contains("1"));
    EXPECT_TRUE(texts.contains("B"));
    EXPECT_LT(records.size(), 200u);
    // Every card of every row was numbered: the counter ran out at Max.
    EXPECT_EQ(m_sheet.GetSerial(), 30001);
    // Cut lines on the page run the whole width of the grid.
    bool bLongCut = false;
    for (const QJsonObject& r : OfKind(records, "line"))
        bLongCut = bLongCut || r["x2"].toInt() == 10 + 10 + 32767 * 368;
    EXPECT_TRUE(bLongCut);
}

TEST_F(CullTest, CounterStopsAtMaxWithoutOverflow) {
    m_profile.Set("Default", "シリアル", "%i");
    m_profile.Set("Default", "Initial", "-32768");
    m_profile.Set("Default", "Max", "32767");
    m_profile.Set("Option", "Column", "32767");
    m_profile.Set("Option", "Line", "32767");
    m_sheet.ReadDesign();
    TraceDraw(m_sheet);
    // One past Max, which no longer fits 16 signed bits, so the counter has to be wider than the
    // values it is read from.
    EXPECT_EQ(m_sheet.GetSerial(), 32768);
    // Two pages of this grid hold about 2.1 billion cards, yet the base for page 3 also stops at
    // one past Max.
    EXPECT_EQ(m_sheet.SerialBaseForPage(3), 32768);
}

// A list of people of many lengths and copies; with bSerial its own serial column.
QByteArray People(int nPeople, bool bSerial) {
    QByteArray csv = bSerial ? "氏名1,電話,シリアル,枚数\n" : "氏名1,電話,枚数\n";
    for (int i = 0; i < nPeople; ++i) {
        // The name is followed by 0 to 54 letters. Person 8, for example, gets nine of them, the
        // phone 03-8, the serial N%i and 1 + 8 = 9 copies.
        csv += "P" + QByteArray::number(i) + QByteArray(i % 7 * 9, 'w') + ",";
        csv += i % 3 == 0 ? "" : "03-" + QByteArray::number(i);
        // Every fourth person has a serial text without %i, so cards that take a number mix with
        // cards that do not.
        if (bSerial)
            csv += i % 4 == 1 ? ",no" : ",N%i";
        // Every fifth person has 0 copies, the others 1 to 97.
        csv += "," + QByteArray::number(i % 5 == 0 ? 0 : 1 + i % 97) + "\n";
    }
    return csv;
}

class MergeCullTest : public CullTest {
protected:
    CMergeList m_list;
    // A failed ASSERT leaves only this function, not the test that called it.
    void Load(const QByteArray& csv) {
        const QString strPath = m_profile.Dir() + "/people.csv";
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(csv);
        file.close();
        ASSERT_TRUE(m_list.Load(strPath));
        m_sheet.SetMerge(&m_list);
    }
};

TEST_F(MergeCullTest, SameDrawingOnTheSurfaceAsTheFullLoop) {
    Design();
    m_profile.Set("Default", "電話xpos", "200");
    m_profile.Set("Default", "電話Font", "-30 0 900 0 400 0 0 0 128 1 2 1 1 0");
    struct {
        const char* pszColumns;
        const char* pszLines;
        CRect rcClip;
        bool bSerial;
        bool bPrinting;
        // The copies of 160 people add up to 5421, more than the 4200 cards of a 60 x 70 page, so
        // page 2 is partly filled and must start in the middle of the list.
        int nPage;
    } cases[] = {
        {"60", "70", kA4, false, true, 1},
        {"60", "70", kA4, true, true, 1},
        {"60", "70", kA4, true, true, 2},
        {"60", "70", CRect{5000, -3000, 9000, -7000}, true, true, 1},
        {"61", "70", CRect{-2000, 1000, 3000, -3000}, false, true, 2},
        {"100", "100", CRect{-200, 100, 2000, -900}, true, true, 1},
        {"60", "70", kA4, true, false, 1},
        {"60", "70", kA4, false, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.pszColumns << "x" << c.pszLines << " serial " << c.bSerial << " printing "
                     << c.bPrinting << " page " << c.nPage);
        m_profile.Set("Option", "Column", c.pszColumns);
        m_profile.Set("Option", "Line", c.pszLines);
        m_sheet.ReadDesign();
        Load(People(160, c.bSerial));
        // Printing goes through OnPreparePrinting() and OnPrint() for the chosen page, the screen
        // through TraceDraw(). Each run has its own device and print info, so only the sheet's
        // state passes from one to the next.
        auto draw = [&] {
            if (!c.bPrinting)
                return TraceDraw(m_sheet, false, c.rcClip);
            CPrintInfo info;
            info.m_bDirect = true;
            EXPECT_TRUE(m_sheet.OnPreparePrinting(&info));
            EXPECT_GE(info.GetMaxPage(), c.nPage);
            info.m_nCurPage = c.nPage;
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            CTraceDC dc(&buffer, c.rcClip);
            m_sheet.OnPrint(&dc, &info);
            return ParseTrace(buffer.data());
        };
        CCardSheet::SetCullThreshold(INT64_MAX);
        const auto full = draw();
        const int nSerialFull = m_sheet.GetSerial();
        const QString strTitleFull = m_sheet.GetLastTitle();
        CCardSheet::SetCullThreshold(0);
        const auto culled = draw();

        // Makes sure that the comparison below is not between two empty lists.
        EXPECT_FALSE(Near(full, c.rcClip).empty());
        EXPECT_EQ(Near(culled, c.rcClip), Near(full, c.rcClip));
        EXPECT_TRUE(IsSubsequence(culled, full));
        EXPECT_LT(culled.size(), full.size() / 4);
        EXPECT_EQ(m_sheet.GetSerial(), nSerialFull);
        EXPECT_EQ(m_sheet.GetLastTitle(), strTitleFull);
    }
}

TEST_F(MergeCullTest, LargestGridWithAListDrawsOnlyWhatShows) {
    Design();
    m_profile.Set("Option", "Column", "32767");
    m_profile.Set("Option", "Line", "32767");
    m_sheet.ReadDesign();
    Load("氏名1,枚数\nXa,2\nXb,1\n");
    // Printing takes the counter as OnPrint sets it.
    m_sheet.SetSerial(1, 30000);
    const auto records = TraceDraw(m_sheet, true);
    const QStringList texts = Texts(records);
    EXPECT_EQ(texts.count("Xa"), 2) << texts.join(' ').toStdString();
    EXPECT_EQ(texts.count("Xb"), 1);
    EXPECT_LT(records.size(), 200u);
    // Only the list's cards of the numbered title (columns 0 and 2) take numbers; the blank
    // ones after them do not.
    EXPECT_TRUE(texts.contains("1") && texts.contains("2"));
    // Three cards are filled: Xa in columns 0 and 1, Xb in column 2. Columns 0 and 2 take 1 and 2,
    // which leaves the counter at 3.
    EXPECT_EQ(m_sheet.GetSerial(), 3);
    CPrintInfo info;
    info.m_bDirect = true;
    EXPECT_TRUE(m_sheet.OnPreparePrinting(&info));
    // The number of pages follows the list's three cards, not the size of the grid.
    EXPECT_EQ(info.GetMaxPage(), 1);
}

} // namespace
