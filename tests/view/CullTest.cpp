// Grids far larger than the page: only what can show is drawn, and the numbers still count.
#include "TempProfile.h"
#include "TraceHelpers.h"

#include <gtest/gtest.h>

namespace {

// Records whose ink certainly falls on the surface: both drawings must hold each of them.
bool Inside(const QJsonObject& r, const CRect& rc) {
    // Ink within 5 units of an edge is not demanded of either drawing.
    const int m = 5;
    auto inX = [&](int x) { return x >= rc.left + m && x <= rc.right - m; };
    // y grows upwards, so top is the larger value and the margin is taken off it.
    auto inY = [&](int y) { return y <= rc.top - m && y >= rc.bottom + m; };
    if (r["op"].toString() == "text")
        return inX(r["x"].toInt()) && inY(r["y"].toInt());
    if (r["op"].toString() == "line") {
        const int x1 = r["x1"].toInt(), x2 = r["x2"].toInt();
        const int y1 = r["y1"].toInt(), y2 = r["y2"].toInt();
        // The line's bounding box has to meet the reduced rectangle. A cut line that crosses the
        // page with both ends outside therefore counts.
        return std::max(x1, x2) >= rc.left + m && std::min(x1, x2) <= rc.right - m &&
               std::max(y1, y2) >= rc.bottom + m && std::min(y1, y2) <= rc.top - m;
    }
    // Other kinds of record have no position test and must appear in both drawings.
    return true;
}

// One pass over the full list, in which each match uses up one record. Order and repeats both
// matter: {a, a} is not found in {a, b}, while an empty part is found in any list.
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

class CullTest : public ::testing::Test {
protected:
    CTempProfile m_profile;
    CCardSheet m_sheet;
    // The threshold is static and shared by all sheets, so it is put back for the tests that
    // follow.
    void TearDown() override { CCardSheet::SetCullThreshold(4096); }
    // Items reach far out of their own card, so a card off the surface can still leave ink on it.
    // The name starts 150 units to the left, the line is 550 long, and the second title's text is
    // turned by 180 degrees and runs leftwards.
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
        bool bInk;
        // Cases that leave this out are drawn without crop marks.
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
        m_sheet.ReadTitle();

        // No grid reaches this threshold, so every card is drawn. The 0 further down makes even
        // small grids take the culled path.
        CCardSheet::SetCullThreshold(INT64_MAX);
        const auto full = TraceDraw(m_sheet, false, c.rcClip);
        // Saved now because the second drawing uses the same sheet and moves the same counter.
        const int nSerialFull = m_sheet.m_nSerial;
        const QString strTitleFull = m_sheet.m_strTitle;
        CCardSheet::SetCullThreshold(0);
        const auto culled = TraceDraw(m_sheet, false, c.rcClip);

        // Four checks work together: nothing visible is missing, nothing is added or reordered,
        // the case has ink where it claims to, and fewer than a quarter of the records remain.
        EXPECT_EQ(Near(culled, c.rcClip), Near(full, c.rcClip)) << c.pszColumns;
        EXPECT_TRUE(IsSubsequence(culled, full)) << c.pszColumns;
        EXPECT_EQ(Near(full, c.rcClip).empty(), !c.bInk) << c.pszColumns;
        EXPECT_LT(culled.size(), full.size() / 4) << c.pszColumns;
        // Cards that are skipped must still be counted.
        EXPECT_EQ(m_sheet.m_nSerial, nSerialFull) << c.pszColumns;
        EXPECT_EQ(m_sheet.m_strTitle, strTitleFull) << c.pszColumns;
    }
}

TEST_F(CullTest, LargestGridDrawsItsFirstPage) {
    Design();
    // More than a thousand million cards, far too many to visit one by one.
    m_profile.Set("Option", "Column", "32767");
    m_profile.Set("Option", "Line", "32767");
    m_sheet.ReadTitle();
    const auto records = TraceDraw(m_sheet);
    // 2 columns and 5 rows of cards start on an A4 page (and their neighbours' text reaches in).
    const QStringList texts = Texts(records);
    EXPECT_TRUE(texts.contains("1"));
    EXPECT_TRUE(texts.contains("B"));
    EXPECT_LT(records.size(), 200u);
    // Every card of every row was numbered: the counter ran out at Max.
    EXPECT_EQ(m_sheet.m_nSerial, 30001);
    // Cut lines on the page run the whole width of the grid.
    bool bLongCut = false;
    // One line of the full width is enough. The column step is 368, so the end lies at 20 + 32767
    // * 368 = 12058276, well beyond 16 bits.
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
    m_sheet.ReadTitle();
    TraceDraw(m_sheet);
    // One past the largest 16-bit value, so the counter needs a wider type. The 65536 numbers run
    // out on the first page, and the base of page 3 stays at the same value.
    EXPECT_EQ(m_sheet.m_nSerial, 32768);
    EXPECT_EQ(m_sheet.SerialBaseForPage(3), 32768);
}

} // namespace
