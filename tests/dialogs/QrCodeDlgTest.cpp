// The QR code dialog: it opens with the title's code, shows what will be encoded and the
// module's size, warns of modules too small to read, refuses a code that does not fit the card
// or holds too much (saying how much fits) with the dialog left open and nothing written, and
// stores the title's keys on OK.
#include "DialogDriver.h"

#include "TempProfile.h"
#include "dialogs/QrCodeDlg.h"
#include "settings/ProfileStore.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

using Q = CQrCodeDlg;

// Every run makes a new dialog, which takes its fields from the temporary profile. A test
// therefore sets its keys before Run and reads the stored ones after it.
class QrCodeDialog : public ::testing::Test {
protected:
    int Run(const std::function<void(CDialogDriver&)>& fn) {
        CQrCodeDlg dlg;
        return RunModal(dlg, [&](CDialogDriver& d) {
            EXPECT_EQ(dlg.GetSafeHwnd()->windowTitle(), "QRコード");
            fn(d);
        });
    }
    // "(none)" stands for a key that was never written, so it can be told from one stored empty.
    QString Key(const QString& strKey) {
        return GetAppProfile().GetProfileString("Default", strKey, "(none)");
    }
    CTempProfile m_profile;
    CMessageCapture m_capture;
};

} // namespace

TEST_F(QrCodeDialog, OpensWithNoCodeAndStoresAVCard) {
    m_profile.Set("Default", "氏名1", "山田 太郎");
    EXPECT_EQ(Run([&](CDialogDriver& d) {
                  EXPECT_EQ(d.Items(Q::IDC_QR_FORM),
                            QStringList({"なし", "vCard(連絡先)", "MECARD(連絡先)", "テキスト"}));
                  // The profile holds only a name, so these are the defaults: no code, level M and
                  // a side of 80.
                  EXPECT_EQ(d.CurSel(Q::IDC_QR_FORM), 0);
                  EXPECT_EQ(d.Items(Q::IDC_QR_LEVEL), QStringList({"L", "M", "Q", "H"}));
                  EXPECT_EQ(d.CurSel(Q::IDC_QR_LEVEL), 1);
                  EXPECT_EQ(d.Text(Q::IDC_QR_SIZE), "80");
                  EXPECT_EQ(d.Text(Q::IDC_QR_CONTENT), "");
                  d.ClickItem(Q::IDC_QR_FORM, 1);
                  EXPECT_EQ(d.CurSel(Q::IDC_QR_FORM), 1);
                  // Line breaks are shown as ↵ so that the content can be read in one line. The
                  // name is split at its space into family and given name for N, and stays whole
                  // in FN.
                  EXPECT_EQ(d.Text(Q::IDC_QR_CONTENT),
                            "BEGIN:VCARD ↵ VERSION:3.0 ↵ N:山田;太郎;;; ↵ FN:山田 太郎 ↵ "
                            "END:VCARD ↵ ");
                  // 75 bytes: version 5, 37 modules and the border, in 80 hundredths of an inch.
                  EXPECT_EQ(d.Text(Q::IDC_QR_MODULE),
                            "１モジュール 0.45 mm(45×45 モジュール、余白込み)");
                  // The side of 80 is 20.32 mm; over 45 modules that is 0.45 mm each, above the
                  // 0.3 mm below which the warning appears.
                  EXPECT_EQ(d.Text(Q::IDC_QR_WARNING), "");
                  // Still on the card with the new side: 260 + 90 = 350 of 358 across, and 110 +
                  // 90 = 200 of 216 down.
                  d.Type(Q::IDC_QR_X, "260");
                  d.Type(Q::IDC_QR_Y, "110");
                  d.Type(Q::IDC_QR_SIZE, "90");
                  d.Click(IDOK);
              }),
              IDOK);
    EXPECT_EQ(Key("QR"), "vCard");
    EXPECT_EQ(Key("QRxpos"), "260");
    EXPECT_EQ(Key("QRypos"), "110");
    EXPECT_EQ(Key("QRSize"), "90");
    EXPECT_EQ(Key("QRLevel"), "M");
    EXPECT_EQ(Key("QRText"), "(none)") << "a ready form keeps no text";
    EXPECT_TRUE(m_capture.m_records.empty());
}

TEST_F(QrCodeDialog, WarnsOfSmallModulesAndRefusesWhatDoesNotFit) {
    m_profile.Set("Default", "QR", "Text");
    m_profile.Set("Default", "QRText", "https://example.jp/{シリアル}");
    m_profile.Set("Default", "シリアル", "%i");
    m_profile.Set("Default", "Initial", "7");
    m_profile.Set("Default", "QRLevel", "H");
    m_profile.Set("Default", "QRSize", "30");
    const QByteArray before = m_profile.ReadBytes();
    EXPECT_EQ(
        Run([&](CDialogDriver& d) {
            EXPECT_EQ(d.CurSel(Q::IDC_QR_FORM), 3);
            EXPECT_EQ(d.CurSel(Q::IDC_QR_LEVEL), 3);
            EXPECT_EQ(d.Text(Q::IDC_QR_CONTENT), "https://example.jp/7");
            // 30 hundredths of an inch are 7.62 mm; over 37 modules that is 0.21 mm, small enough
            // for the warning. The warning alone does not stop OK.
            EXPECT_EQ(d.Text(Q::IDC_QR_MODULE), "１モジュール 0.21 mm(37×37 モジュール、余白込み)");
            EXPECT_TRUE(d.Text(Q::IDC_QR_WARNING).startsWith("モジュールが 0.3 mm より小さく"));
            // 340 + 30 = 370, past the card's 358.
            d.Type(Q::IDC_QR_X, "340");
            d.Click(IDOK);
            EXPECT_TRUE(d.IsOpen()) << "off the card";
            d.Type(Q::IDC_QR_X, "2x");
            d.Click(IDOK);
            EXPECT_TRUE(d.IsOpen()) << "not a number";
            // A good position again, so that the next refusals can only come from the text.
            d.Type(Q::IDC_QR_X, "10");
            // 1274 bytes: one more than H holds.
            d.Type(Q::IDC_QR_TEXT, QString(425, QChar(0x540D)));
            // The character takes three bytes in UTF-8, so 425 of them make 1275. The warning
            // follows the typing; the message box comes only with OK.
            EXPECT_TRUE(d.Text(Q::IDC_QR_WARNING)
                            .startsWith("QRコードにする内容が長すぎます(1275 バイト)"));
            d.Click(IDOK);
            EXPECT_TRUE(d.IsOpen()) << "too long";
            d.Type(Q::IDC_QR_TEXT, "");
            d.Click(IDOK);
            EXPECT_TRUE(d.IsOpen()) << "empty";
            d.Click(IDCANCEL);
        }),
        IDCANCEL);
    EXPECT_EQ(m_capture.m_records.size(), 4u);
    // Stops the test if a message is missing, as the lines below index the records.
    ASSERT_EQ(m_capture.m_records.size(), 4u);
    EXPECT_EQ(m_capture.m_records[0].strText,
              "QRコードが名刺に収まりません。\n左から + 一辺は 358 以下、上から + 一辺は 216 "
              "以下にしてください(1/100ｲﾝﾁ単位)。");
    EXPECT_EQ(m_capture.m_records[1].strText, "不正な値です");
    // The number of characters follows from the bytes: 1273 / 3 = 424.3, so 424 characters of
    // three bytes fit.
    EXPECT_EQ(m_capture.m_records[2].strText,
              "QRコードにする内容が長すぎます(1275 バイト)。\n誤り訂正レベル H では UTF-8 で "
              "1273 バイト、漢字やかなだけならおよそ 424 文字までです。");
    EXPECT_EQ(m_capture.m_records[3].strText, "QRコードにする内容がありません。");
    EXPECT_EQ(m_profile.ReadBytes(), before) << "nothing written";
}

TEST_F(QrCodeDialog, NoneTurnsTheCodeOff) {
    m_profile.Set("Default", "QR", "MECARD");
    m_profile.Set("Default", "QRSize", "70");
    EXPECT_EQ(Run([&](CDialogDriver& d) {
                  EXPECT_EQ(d.CurSel(Q::IDC_QR_FORM), 2);
                  // No name or other contact key is set, so the MECARD is an empty shell.
                  EXPECT_EQ(d.Text(Q::IDC_QR_CONTENT), "MECARD:;");
                  d.ClickItem(Q::IDC_QR_FORM, 0);
                  d.Click(IDOK);
              }),
              IDOK);
    // Turning the code off empties its form but keeps its size, so the key is there with an empty
    // value.
    EXPECT_EQ(Key("QR"), "");
    EXPECT_EQ(Key("QRSize"), "70");
}
