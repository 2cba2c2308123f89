// Text width measurement for centring and right alignment.
#include "TempProfile.h"

#include "gdi/DC.h"
#include "settings/FontProfile.h"
#include "view/ZarvokView.h"

#include <gtest/gtest.h>

namespace {

// A view whose window DC fails a given number of times before it is had.
class CCountingView : public CZarvokView {
public:
    int m_nFailures = 0;
    int m_nCalls = 0;
    std::unique_ptr<CDC> GetDC() override {
        ++m_nCalls;
        if (m_nCalls <= m_nFailures)
            return nullptr;
        return CZarvokView::GetDC();
    }
};

QString FontText(int nHeight, const QString& strFace = QStringLiteral("IPAGothic")) {
    LOGFONT lf;
    lf.lfHeight = std::int16_t(nHeight);
    lf.lfWeight = 400;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    lf.lfFaceName = strFace;
    return CFontProfile::FormatFont(lf, 0);
}

class ItemTextWidthTest : public ::testing::Test {
protected:
    CTempProfile m_profile;
    CCountingView m_view;
    void SetUp() override {
        m_view.resize(400, 300);
        m_profile.Set("Option", "CurTitle", "T");
        m_view.m_sheet.ReadDesign();
    }
    void SetItem(const QString& strItem, const QString& strText, int nHeight) {
        m_profile.Set("T", strItem, strText);
        m_profile.Set("T", strItem + "Font", FontText(nHeight));
        m_profile.Set("T", strItem + "FontFace", "IPAGothic");
    }
};

// IPAGothic: full-width characters one em wide, ASCII and half-width kana half an em.
TEST_F(ItemTextWidthTest, WidthsInHundredthsOfAnInch) {
    struct {
        const char* pszItem;
        const char* pszText;
        int nHeight;
        int nWidth;
    } cases[] = {
        {"氏名1", "名刺印刷", -20, 80}, {"電話", "03-1234-5678", -20, 120},
        {"Email", "ﾒｲｼ", -30, 45},      {"住所1", "東京都 1-2", -20, 100},
        {"シリアル", "No.%i", -20, 50}, // the stored text, "%i" and all
        {"その他1", "&A&&B", -40, 100}, // no character is a prefix
    };
    for (const auto& c : cases) {
        SetItem(c.pszItem, c.pszText, c.nHeight);
        EXPECT_EQ(m_view.GetItemTextWidth(c.pszItem), c.nWidth) << c.pszText;
    }
}

TEST_F(ItemTextWidthTest, EmptyTextMeasuresZeroWithoutADeviceContext) {
    m_profile.Set("T", "肩書き1", "");
    EXPECT_EQ(m_view.GetItemTextWidth("肩書き1"), 0);
    EXPECT_EQ(m_view.GetItemTextWidth("肩書き2"), 0) << "absent text";
    EXPECT_EQ(m_view.m_nCalls, 0);
}

TEST_F(ItemTextWidthTest, EmptyFontValueMeasuresInTheDCsOwnFont) {
    m_profile.Set("T", "電話", "ABCD");
    m_profile.Set("T", "電話Font", "");
    // The window DC's font: 10 pt IPAGothic, 14 hundredths of an inch of em.
    EXPECT_EQ(m_view.GetItemTextWidth("電話"), 2 * -CDC::StockLogFont().lfHeight);
}

TEST_F(ItemTextWidthTest, MeasuresTheViewsCurrentTitle) {
    m_profile.Set("Other", "氏名1", "AB");
    m_profile.Set("Other", "氏名1Font", FontText(-50));
    SetItem("氏名1", "ABCD", -50);
    m_profile.Set("Option", "CurTitle", "Other");
    m_view.m_sheet.ReadDesign();
    EXPECT_EQ(m_view.GetItemTextWidth("氏名1"), 50);
}

TEST_F(ItemTextWidthTest, UpToTenAttemptsForADeviceContext) {
    SetItem("氏名1", "AB", -20);
    struct {
        int nFailures;
        int nWidth;
        int nCalls;
    } cases[] = {{0, 20, 1}, {3, 20, 4}, {9, 20, 10}, {10, -1, 10}, {50, -1, 10}};
    for (const auto& c : cases) {
        m_view.m_nFailures = c.nFailures;
        m_view.m_nCalls = 0;
        EXPECT_EQ(m_view.GetItemTextWidth("氏名1"), c.nWidth) << c.nFailures;
        EXPECT_EQ(m_view.m_nCalls, c.nCalls) << c.nFailures;
    }
}

TEST_F(ItemTextWidthTest, TextOfNoWidthGivesUpAfterTenAttempts) {
    // Zero-width spaces are measured and give no width.
    SetItem("氏名1", QString(QChar(0x200B)) + QChar(0x200B), -20);
    EXPECT_EQ(m_view.GetItemTextWidth("氏名1"), -1);
    EXPECT_EQ(m_view.m_nCalls, 10);
}

} // namespace
