// The alignment's two-sided mode: the back's shifts, read on the back against the front's
// corners, correct "Option"/"BackLeft" and "BackTop" through the options dialog; a one-sided
// correction never writes them; the sheet prints its back as a second page.
#include "DialogDriver.h"
#include "PdfApp.h"

#include "../app/PdfText.h"
#include "TempProfile.h"
#include "dialogs/AlignmentDlg.h"
#include "dialogs/OptionsDlg.h"
#include "settings/ProfileStore.h"

#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using A = CAlignmentDlg;

// GoogleTest builds a new fixture for each test, so the profile starts fresh and the captured
// messages start empty.
class AlignmentBack : public ::testing::Test {
protected:
    // Runs the options dialog, its alignment button and OK, with fn as the alignment's user.
    int RunThroughOptions(const std::function<void(CDialogDriver&, CDialog&)>& fn) {
        // The hook serves both dialogs and tells them apart by template id. Clicking the alignment
        // button opens the second dialog inside the first one's call, so fn has run and the
        // alignment has closed before OK is clicked in the options.
        CDialog::SetModalHook([&](CDialog& dlg) {
            CDialogDriver d(dlg);
            if (dlg.GetTemplateId() == COptionsDlg::IDD) {
                d.Click(COptionsDlg::IDC_OPT_ALIGNMENT);
                d.Click(IDOK);
            } else if (dlg.GetTemplateId() == CAlignmentDlg::IDD) {
                fn(d, dlg);
            }
        });
        COptionsDlg options;
        const int nResult = options.DoModal();
        // The hook outlives this call unless cleared, and its lambda refers to fn, which belongs
        // to the caller.
        CDialog::SetModalHook({});
        return nResult;
    }

    CTempProfile m_profile;
    CMessageCapture m_capture;
};

TEST_F(AlignmentBack, TheBacksShiftsCorrectTheBackOffsets) {
    // A unit is a hundredth of an inch, 0.254 mm. The shift is rounded to units and subtracted:
    // 1.5 mm is 5.91, so 6, and 10 - 6 = 4; -2 mm is -7.87, so -8, and -4 + 8 = 4.
    m_profile.Set("Option", "BackLeft", "10");
    m_profile.Set("Option", "BackTop", "-4");
    EXPECT_EQ(RunThroughOptions([](CDialogDriver& d, CDialog& dlg) {
                  // The mode starts switched off, with the back's fields disabled, so the click
                  // has to come before the typing.
                  EXPECT_FALSE(d.Checked(A::IDC_ALIGN_TWO_SIDED));
                  EXPECT_FALSE(dlg.GetDlgItem(A::IDC_ALIGN_BACK_DOWN)->isEnabled());
                  d.Click(A::IDC_ALIGN_TWO_SIDED);
                  d.Type(A::IDC_ALIGN_BACK_RIGHT, "1.5");
                  d.Type(A::IDC_ALIGN_BACK_DOWN, "-2");
                  EXPECT_EQ(d.Text(A::IDC_ALIGN_BACK_RIGHT_VALUE), "裏面 右へ 10 → 4");
                  EXPECT_EQ(d.Text(A::IDC_ALIGN_BACK_DOWN_VALUE), "裏面 下へ -4 → 4");
                  d.Click(IDOK);
              }),
              IDOK);
    // Printed 1.5 mm (6 units) too far right and 2 mm (8 units) too high.
    EXPECT_EQ(m_profile.Get("Option", "BackLeft"), "4");
    EXPECT_EQ(m_profile.Get("Option", "BackTop"), "4");
    // The front's offsets stay.
    EXPECT_EQ(m_profile.Get("Option", "Left"), "10");
    EXPECT_EQ(m_profile.Get("Option", "Top"), "10");
    EXPECT_TRUE(m_capture.m_records.empty());
}

TEST_F(AlignmentBack, AOneSidedCorrectionNeverWritesTheBackOffsets) {
    EXPECT_EQ(RunThroughOptions([](CDialogDriver& d, CDialog& dlg) {
                  // The back's fields wait for the two-sided mode, and what they hold is not read.
                  EXPECT_FALSE(dlg.GetDlgItem(A::IDC_ALIGN_BACK_RIGHT)->isEnabled());
                  // Switched on just to get the text into the field, and off again before OK. The
                  // empty message list at the end shows that "abc" was not read.
                  d.Click(A::IDC_ALIGN_TWO_SIDED);
                  d.Type(A::IDC_ALIGN_BACK_RIGHT, "abc");
                  d.Click(A::IDC_ALIGN_TWO_SIDED);
                  d.Type(A::IDC_ALIGN_RIGHT, "1");
                  d.Click(IDOK);
              }),
              IDOK);
    // From the 10 it has when not set: 1 mm is 3.94 units, so 4, and 10 - 4 = 6.
    EXPECT_EQ(m_profile.Get("Option", "Left"), "6");
    // Not an empty string but no key at all: Get tells the two apart.
    EXPECT_EQ(m_profile.Get("Option", "BackLeft"), std::nullopt);
    EXPECT_EQ(m_profile.Get("Option", "BackTop"), std::nullopt);
    EXPECT_TRUE(m_capture.m_records.empty());
}

// Covers an empty field, text that is no number and a shift over the limit. Each must beep with
// its message, leave the dialog open and put the focus in the field at fault.
TEST_F(AlignmentBack, ABadBackShiftKeepsTheDialogOpen) {
    CAlignmentDlg dlg;
    dlg.m_values = {"2", "5", "358", "217", "0", "1", "48", "50"};
    // A value to recognise after Cancel, when it must be unchanged.
    dlg.m_nBackLeft = 3;
    const struct {
        const char* pszText;
        const char* pszMessage;
    } kRows[] = {
        {"", "ずれを入力してください。"},
        {"1,5", "ずれはmm単位の数で入力してください(例: 1.5 や -2)。"},
        {"51", "ずれが大きすぎます。50mm以内で入力してください。"},
    };
    for (const auto& row : kRows) {
        // One capture per row, so that the list compared below holds this row's message alone.
        CMessageCapture capture;
        EXPECT_EQ(RunModal(dlg,
                           [&](CDialogDriver& d) {
                               d.Click(A::IDC_ALIGN_TWO_SIDED);
                               d.Type(A::IDC_ALIGN_BACK_DOWN, QString::fromUtf8(row.pszText));
                               d.Click(IDOK);
                               EXPECT_TRUE(d.IsOpen());
                               EXPECT_EQ(dlg.GetSafeHwnd()->focusWidget(),
                                         dlg.GetDlgItem(A::IDC_ALIGN_BACK_DOWN));
                               d.Click(IDCANCEL);
                           }),
                  IDCANCEL);
        EXPECT_EQ(capture.BeepedTexts(), QStringList{QString::fromUtf8(row.pszMessage)});
        EXPECT_EQ(dlg.m_nBackLeft, 3);
        // The same dialog object serves all rows. With the mode left on, the next row's click
        // would switch it off.
        dlg.m_bTwoSided = 0;
    }
}

// Page 1 is the front and page 2 the back; both come from one press of the print button.
TEST_F(AlignmentBack, TheTwoSidedSheetPrintsItsBackOnASecondPage) {
    QTemporaryDir dir;
    const QString strPdf = dir.filePath("align.pdf");
    CPdfApp app(strPdf);
    CAlignmentDlg dlg;
    dlg.m_values = {"2", "2", "250", "200", "100", "100", "100", "100"};
    dlg.m_paper = {827, 1169, 0, 0};
    RunModal(dlg, [&](CDialogDriver& d) {
        // The mode is chosen in the open dialog and not confirmed with OK, so the print has to
        // follow what the check box shows.
        d.Click(A::IDC_ALIGN_TWO_SIDED);
        d.Click(A::IDC_ALIGN_PRINT);
        d.Click(IDCANCEL);
    });
    EXPECT_EQ(app.m_nMaxPage, 2);
    EXPECT_TRUE(app.m_messages.isEmpty());
    ASSERT_EQ(PdfPageCount(strPdf), 2);
    EXPECT_TRUE(PdfWords(strPdf, 1).contains("位置合わせ用紙"));
    // Only the second page's words, so a back heading printed on the front would not pass.
    const QStringList back = PdfWords(strPdf, 2);
    EXPECT_TRUE(back.contains("(裏面)")) << back.join(' ').toStdString();
    for (const char* pszNumber : {"-5", "+5", "-10", "+10"})
        EXPECT_EQ(back.count(pszNumber), 4 * 4 * 2) << pszNumber;
    // The printer's own two-sided setting is left as it was.
    EXPECT_EQ(app.GetPrinter()->duplex(), QPrinter::DuplexNone);
}

} // namespace
