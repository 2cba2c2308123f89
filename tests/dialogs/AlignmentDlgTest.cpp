// The printing position corrected from the alignment sheet: the arithmetic, the refusals, the
// labels, the way through the options dialog, and the sheet printed to a PDF printer.
#include "DialogDriver.h"
#include "PdfApp.h"

#include "../app/PdfText.h"
#include "TempProfile.h"
#include "dialogs/AlignmentDlg.h"
#include "dialogs/OptionsDlg.h"
#include "res/Resource.h"
#include "res/ResourceIds.h"
#include "settings/ProfileStore.h"

#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using A = CAlignmentDlg;

// columns, lines, width, height, gap, gap LR, top, left
CSheetValues SomeValues(const QString& strTop = "48", const QString& strLeft = "50") {
    // Top comes before left here, as in CSheetValues. COffsets has them the other way round, left
    // first, so {50, 48} there is left 50, top 48.
    return {"2", "5", "358", "217", "0", "1", strTop, strLeft};
}

// All eight values in one list, so a single comparison also shows that the fields meant to stay
// did stay.
QStringList Values(const CSheetValues& v) {
    return {v.strColumns, v.strLines, v.strWidth, v.strHeight,
            v.strGap,     v.strGapLR, v.strTop,   v.strLeft};
}

class AlignmentDialog : public ::testing::Test {
protected:
    // The messages since the test began, or since m_records was last cleared; tests that loop over
    // rows clear it for each one.
    QStringList Messages() const { return m_capture.BeepedTexts(); }

    CTempProfile m_profile;
    CMessageCapture m_capture;
};

// The new offset is the old one less the shift in hundredths of an inch (0.254 mm), rounded. What
// was printed too far right lowers left, and what was too low lowers top: 50 mm is 196.85, so 197,
// which takes 300 to 103, and -50 mm takes it to 497.
TEST_F(AlignmentDialog, ShiftsMoveTheOffsetsBack) {
    const struct {
        const char* pszLeft;
        const char* pszTop;
        const char* pszRight;
        const char* pszDown;
        const char* pszNewLeft;
        const char* pszNewTop;
    } kRows[] = {
        // Printed 1.5 mm too far right (5.91 -> 6 units) and 2 mm too high (-7.87 -> -8).
        {"50", "48", "1.5", "-2", "44", "56"},
        {"50", "48", "0", "0", "50", "48"},
        {"50", "48", "-1.5", "1.5", "56", "42"},
        // Half millimetres: 1.97 -> 2, 9.84 -> 10; 2 mm = 7.87 -> 8.
        {"50", "48", "0.5", "-0.5", "48", "50"},
        {"50", "48", "2.5", "-2.5", "40", "58"},
        {"50", "48", ".5", "2.", "48", "40"},
        // 0.1 mm is less than half a unit.
        {"50", "48", "0.1", "-0.1", "50", "48"},
        {"50", "48", " +3 ", "4", "38", "32"},
        {"300", "300", "50", "-50", "103", "497"},
        // The leading number of the text, as the sheet reads it.
        {"50abc", " 48", "1", "1", "46", "44"},
        // The first card's edges just on the printable area's edges.
        {"3", "9", "2", "1", "-5", "5"},
    };
    // The last row is the limit: the first card lies at left + 5 and top - 5 on the printable
    // area, so left -5 and top 5 both put it exactly at 0, which is still accepted.
    for (const auto& row : kRows) {
        SCOPED_TRACE(std::string(row.pszRight) + " / " + row.pszDown);
        CAlignmentDlg dlg;
        dlg.m_values = SomeValues(row.pszTop, row.pszLeft);
        EXPECT_EQ(RunModal(dlg,
                           [&](CDialogDriver& d) {
                               d.Type(A::IDC_ALIGN_RIGHT, row.pszRight);
                               d.Type(A::IDC_ALIGN_DOWN, row.pszDown);
                               d.Click(IDOK);
                           }),
                  IDOK);
        // Only top and left change.
        EXPECT_EQ(Values(dlg.m_values), Values(SomeValues(row.pszNewTop, row.pszNewLeft)));
    }
    // The records are not cleared between rows, so this covers all of them.
    EXPECT_TRUE(Messages().isEmpty());
    // The same sum as the first row, without the dialog.
    EXPECT_EQ(CorrectOffsets({50, 48}, 1.5, -2), (COffsets{44, 56}));
}

TEST_F(AlignmentDialog, FullWidthTextFromAnInputMethodIsTaken) {
    CAlignmentDlg dlg;
    dlg.m_values = SomeValues("48", "50");
    EXPECT_EQ(RunModal(dlg,
                       [&](CDialogDriver& d) {
                           // Over the fields' "0", selected as the field is entered.
                           d.Type(A::IDC_ALIGN_RIGHT, "");
                           d.Commit(A::IDC_ALIGN_RIGHT, "１．５");
                           d.Type(A::IDC_ALIGN_DOWN, "");
                           d.Commit(A::IDC_ALIGN_DOWN, "－２");
                           d.Click(IDOK);
                       }),
              IDOK);
    // The digits, the point and the minus sign are all full-width characters here; none of them
    // may lead to a refusal.
    EXPECT_TRUE(Messages().isEmpty()) << qPrintable(Messages().join('\n'));
    // As 1.5 and -2 typed half-width.
    EXPECT_EQ(Values(dlg.m_values), Values(SomeValues("56", "44")));
}

// What counts is where the cards end up, not how far they move: the second row has no shift at all
// and is still refused. Its lower edge of 1128 lies 28 units past the 1100 of an 11 inch area, and
// 28 * 0.254 = 7.1 mm.
TEST_F(AlignmentDialog, ACorrectionThatPushesCardsPastTheRightOrLowerEdgeIsRefused) {
    // Two columns of 358 with 1 between, five rows of 217: from left 50 the right edge is at
    // 50 + 5 + 359 + 358 = 772; from top 48 the lower edge at 48 - 5 + 4 * 217 + 217 = 1128.
    const struct {
        QSizeF sizeArea;
        const char* pszRight;
        const char* pszDown;
        QStringList messages;
    } kRows[] = {
        // 25 mm left moves the cards 98 right: 870, 20 past 850 (5.1 mm).
        {QSizeF(8.5, 12),
         "-25",
         "0",
         {"この調整では名刺の2列目が印刷できる範囲から右に 5.1 mm はみ出します。"}},
        {QSizeF(8.5, 11),
         "0",
         "0",
         {"この調整では名刺の5段目が印刷できる範囲から下に 7.1 mm はみ出します。"}},
        // 2 mm up (8) still leaves 20 (5.1 mm).
        {QSizeF(8.5, 11),
         "0",
         "2",
         {"この調整では名刺の5段目が印刷できる範囲から下に 5.1 mm はみ出します。"}},
        {QSizeF(8.5, 12), "-19", "0", {}},
        {QSizeF(), "-25", "0", {}},
    };
    // The fourth row just fits: -19 mm is -74.8, so 75 units to the right, and 772 + 75 = 847,
    // within 850. The last has no area size, and the same -25 that the first row refuses goes
    // through: without a size there is nothing to check against.
    for (const auto& row : kRows) {
        SCOPED_TRACE(std::string(row.pszRight) + " / " + row.pszDown);
        m_capture.m_records.clear();
        CAlignmentDlg dlg;
        dlg.m_values = SomeValues("48", "50");
        dlg.m_sizeArea = row.sizeArea;
        const int nResult = RunModal(dlg, [&](CDialogDriver& d) {
            d.Type(A::IDC_ALIGN_RIGHT, row.pszRight);
            d.Type(A::IDC_ALIGN_DOWN, row.pszDown);
            d.Click(IDOK);
            // A refusal leaves the dialog open, so Cancel has to end it. The result then tells the
            // two outcomes apart: IDOK when accepted, IDCANCEL when refused.
            if (d.IsOpen())
                d.Click(IDCANCEL);
        });
        EXPECT_EQ(Messages(), row.messages);
        EXPECT_EQ(nResult, row.messages.isEmpty() ? IDOK : IDCANCEL);
    }
}

// One field is typed and the other keeps its valid "0", so the message can only come from the
// field under test.
TEST_F(AlignmentDialog, RefusedShiftsKeepTheDialogOpenAndTheValues) {
    const QString kNoShift = QStringLiteral("ずれを入力してください。");
    const QString kBadShift = QStringLiteral("ずれはmm単位の数で入力してください(例: 1.5 や -2)。");
    const QString kTooBig = QStringLiteral("ずれが大きすぎます。50mm以内で入力してください。");
    const QString kOutside =
        QStringLiteral("この調整では名刺が印刷できる範囲の外に出てしまいます。");
    // "1e1" is refused although it could be read as 10: only plain decimals count. 50.1 lies just
    // over the limit of 50, which the rows of ShiftsMoveTheOffsetsBack still accept.
    const struct {
        const char* pszTop;
        const char* pszLeft;
        int nField;
        const char* pszTyped;
        QString strMessage;
    } kRows[] = {
        {"48", "50", A::IDC_ALIGN_RIGHT, "", kNoShift},
        {"48", "50", A::IDC_ALIGN_DOWN, "  ", kNoShift},
        {"48", "50", A::IDC_ALIGN_RIGHT, "abc", kBadShift},
        {"48", "50", A::IDC_ALIGN_DOWN, "1,5", kBadShift},
        {"48", "50", A::IDC_ALIGN_RIGHT, "1e1", kBadShift},
        {"48", "50", A::IDC_ALIGN_RIGHT, "50.1", kTooBig},
        {"48", "50", A::IDC_ALIGN_DOWN, "-51", kTooBig},
        // 10 - 20 leaves the card 5 units left of the printable area.
        {"48", "10", A::IDC_ALIGN_RIGHT, "5", kOutside},
        // 10 - 8 puts its top 3 units above it.
        {"10", "50", A::IDC_ALIGN_DOWN, "2", kOutside},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(std::string(row.pszTyped) + " in " + std::to_string(row.nField));
        m_capture.m_records.clear();
        CAlignmentDlg dlg;
        dlg.m_values = SomeValues(row.pszTop, row.pszLeft);
        EXPECT_EQ(RunModal(dlg,
                           [&](CDialogDriver& d) {
                               d.Type(row.nField, row.pszTyped);
                               d.Click(IDOK);
                               EXPECT_TRUE(d.IsOpen());
                               // The focus goes to the field at fault, and its text stays as
                               // typed, so that it can be corrected there.
                               EXPECT_EQ(dlg.GetSafeHwnd()->focusWidget(),
                                         dlg.GetDlgItem(row.nField));
                               EXPECT_EQ(d.Text(row.nField), row.pszTyped);
                               d.Click(IDCANCEL);
                           }),
                  IDCANCEL);
        // Exactly one message, not one for each field or check.
        EXPECT_EQ(Messages(), QStringList({row.strMessage}));
        // The values passed in must come through both the refused OK and the Cancel unchanged.
        EXPECT_EQ(Values(dlg.m_values), Values(SomeValues(row.pszTop, row.pszLeft)));
    }
}

// The labels follow the typing, before any OK: the offset now, an arrow, and the offset that OK
// would give.
TEST_F(AlignmentDialog, LabelsShowTheOffsetsNowAndAfter) {
    CAlignmentDlg dlg;
    dlg.m_values = SomeValues();
    RunModal(dlg, [&](CDialogDriver& d) {
        EXPECT_EQ(dlg.GetSafeHwnd()->windowTitle(), "印刷位置の調整");
        EXPECT_EQ(d.Text(A::IDC_ALIGN_NOTE), LoadResString(IDS_ALIGN_NOTE));
        EXPECT_TRUE(d.Text(A::IDC_ALIGN_NOTE).contains("右・下が＋"));
        // With both shifts at 0, the two numbers in each label start out the same.
        EXPECT_EQ(d.Text(A::IDC_ALIGN_RIGHT), "0");
        EXPECT_EQ(d.Text(A::IDC_ALIGN_DOWN), "0");
        EXPECT_EQ(d.Text(A::IDC_ALIGN_LEFT_VALUE), "左から 50 → 50");
        EXPECT_EQ(d.Text(A::IDC_ALIGN_TOP_VALUE), "上から 48 → 48");
        d.Type(A::IDC_ALIGN_RIGHT, "1.5");
        EXPECT_EQ(d.Text(A::IDC_ALIGN_LEFT_VALUE), "左から 50 → 44");
        d.Type(A::IDC_ALIGN_DOWN, "-2");
        EXPECT_EQ(d.Text(A::IDC_ALIGN_TOP_VALUE), "上から 48 → 56");
        d.Type(A::IDC_ALIGN_RIGHT, "x");
        // A dash stands for no result, both for text that isn't a number and, below, for 60, which
        // is over the limit. Neither brings up a message while typing.
        EXPECT_EQ(d.Text(A::IDC_ALIGN_LEFT_VALUE), "左から 50 → ―");
        d.Type(A::IDC_ALIGN_RIGHT, "60");
        EXPECT_EQ(d.Text(A::IDC_ALIGN_LEFT_VALUE), "左から 50 → ―");
        // A bad shift to the right leaves the other label's result alone.
        EXPECT_EQ(d.Text(A::IDC_ALIGN_TOP_VALUE), "上から 48 → 56");
    });
    EXPECT_TRUE(Messages().isEmpty());
}

// Follows the offsets all the way: from the profile into the options' fields, from there into the
// alignment dialog, back into the fields, and on the options' OK into the profile.
TEST_F(AlignmentDialog, ThroughTheOptionsDialogToTheProfile) {
    m_profile.Set("Option", "Top", "48");
    m_profile.Set("Option", "Left", "50");
    // Shows that the alignment dialog opened, and just once; otherwise the checks in its branch
    // could be skipped unnoticed.
    int nAlignRuns = 0;
    CDialog::SetModalHook([&](CDialog& dlg) {
        CDialogDriver d(dlg);
        if (dlg.GetTemplateId() == COptionsDlg::IDD) {
            // Returns after the alignment dialog has closed, so the fields can be checked for its
            // result at once: 48 + 8 = 56 and 50 - 6 = 44.
            d.Click(COptionsDlg::IDC_OPT_ALIGNMENT);
            EXPECT_EQ(d.Text(COptionsDlg::IDC_OPT_TOP), "56");
            EXPECT_EQ(d.Text(COptionsDlg::IDC_OPT_LEFT), "44");
            d.Click(IDOK);
        } else if (dlg.GetTemplateId() == CAlignmentDlg::IDD) {
            ++nAlignRuns;
            EXPECT_EQ(static_cast<CAlignmentDlg&>(dlg).m_values.strTop, "48");
            d.Type(A::IDC_ALIGN_RIGHT, "1.5");
            d.Type(A::IDC_ALIGN_DOWN, "-2");
            d.Click(IDOK);
        }
    });
    COptionsDlg options;
    const int nResult = options.DoModal();
    // The lambda refers to this test's locals, so the hook must not stay set once they are gone.
    CDialog::SetModalHook({});
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(nAlignRuns, 1);
    CProfileStore& profile = GetAppProfile();
    EXPECT_EQ(profile.GetProfileString("Option", "Top", {}), "56");
    EXPECT_EQ(profile.GetProfileString("Option", "Left", {}), "44");
    // The test set no card size. The empty fallback shows that these keys are really in the
    // profile: the options' OK wrote the standard card of 358 x 216.
    EXPECT_EQ(profile.GetProfileString("Default", "Width", {}), "358");
    EXPECT_EQ(profile.GetProfileString("Default", "Height", {}), "216");
    EXPECT_TRUE(Messages().isEmpty());
}

// Each text gives its leading number, with blanks and a sign allowed in front: "2x" is 2 and "+12"
// is 12. Text without one, like "abc" or an empty string, gives 0.
TEST_F(AlignmentDialog, TheLayoutIsReadAsTheSheetReadsIt) {
    const CCardLayout layout =
        CardLayoutFromValues({" 3", "2x", "400", "abc", "-4", "7", "+12", ""});
    EXPECT_EQ(layout.nColumns, 3);
    EXPECT_EQ(layout.nLines, 2);
    EXPECT_EQ(layout.nWidth, 400);
    EXPECT_EQ(layout.nHeight, 0);
    EXPECT_EQ(layout.nGap, -4);
    EXPECT_EQ(layout.nGapLR, 7);
    EXPECT_EQ(layout.nTop, 12);
    EXPECT_EQ(layout.nLeft, 0);
    // The sheet then falls back to the standard card, both sides together.
    const CAlignmentSheet sheet(layout);
    // The width of 400 was readable, but the height came out as 0. Replacing only the height would
    // give a card that is neither the user's nor the standard one, so both go.
    EXPECT_EQ(sheet.GetLayout().nWidth, 358);
    EXPECT_EQ(sheet.GetLayout().nHeight, 216);
}

TEST_F(AlignmentDialog, PrintButtonPrintsTheSheetOnOnePage) {
    QTemporaryDir dir;
    const QString strPdf = dir.filePath("align.pdf");
    CPdfApp app(strPdf);
    CAlignmentDlg dlg;
    // Gaps and offsets wider than the scales: no numbers of neighbouring corners run together,
    // none falls off the page.
    dlg.m_values = {"2", "2", "250", "200", "100", "100", "100", "100"};
    // The sheet is printed from the open dialog, which stays open afterwards; Cancel then ends the
    // run.
    RunModal(dlg, [&](CDialogDriver& d) {
        d.Click(A::IDC_ALIGN_PRINT);
        EXPECT_TRUE(d.IsOpen());
        d.Click(IDCANCEL);
    });
    EXPECT_EQ(app.m_nMaxPage, 1);
    EXPECT_TRUE(app.m_messages.isEmpty());
    ASSERT_EQ(PdfPageCount(strPdf), 1);
    // Words are split by the gaps on the page, so numbers that touched would merge into one word
    // and the count of 32 would fail.
    const QStringList words = PdfWords(strPdf, 1);
    EXPECT_TRUE(words.contains("位置合わせ用紙")) << words.join(' ').toStdString();
    // Four cards, four corners each, two scales with one number of each kind.
    for (const char* pszNumber : {"-5", "+5", "-10", "+10"})
        EXPECT_EQ(words.count(pszNumber), 4 * 4 * 2) << pszNumber;
}

TEST_F(AlignmentDialog, PrinterThatCannotStartSaysSo) {
    QTemporaryDir dir;
    // The folders don't exist, so the PDF file can't be created and the print job fails to start.
    CPdfApp app(dir.filePath("no/such/dir/align.pdf"));
    CAlignmentDlg dlg;
    dlg.m_values = SomeValues();
    RunModal(dlg, [&](CDialogDriver& d) {
        d.Click(A::IDC_ALIGN_PRINT);
        EXPECT_TRUE(d.IsOpen());
    });
    // The framework's text, then the reason.
    ASSERT_EQ(app.m_messages.size(), 1);
    // Only the beginning is compared, as the reason after the line break is not the framework's
    // own text.
    EXPECT_TRUE(app.m_messages[0].startsWith("印刷処理を開始できませんでした。\n"))
        << app.m_messages[0].toStdString();
}

} // namespace
