/*
 * Drives the options dialog as a user would and checks what it shows, which messages it raises and
 * what it leaves in the profile file. The fixture puts a temporary profile, a message capture and
 * a view around each test, and its run helpers install a modal hook that hands the opened dialog
 * to the test's steps. Those steps type, click and read through a driver while the dialog is open;
 * the profile and messages are then compared with the expected values. The last tests go through
 * the view's hook and check that the view takes over the new settings. Tests that loop over rows
 * share one fixture, so whatever a row leaves behind has to be cleared before the next.
 */
#include "DialogDriver.h"

#include "TempProfile.h"
#include "dialogs/OptionsDlg.h"
#include "dialogs/TitleListDlg.h"
#include "gdi/TraceDC.h"
#include "settings/ProfileStore.h"
#include "view/EditorHooks.h"
#include "view/ZarvokView.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace {

using O = COptionsDlg;
using Steps = std::function<void(CDialogDriver&)>;

// Messages and labels are compared as whole strings, half-width kana included, so a wording change
// in the dialog must be repeated here.
const QString kInvalid = QStringLiteral("不正な値です");
const QString kNoColumns = QStringLiteral("ちゃんと横に何列並べるか指定してください。");
const QString kNoLines = QStringLiteral("ちゃんと縦に何列並べるか指定してください。");
const QString kNoMaxPage = QStringLiteral("ちゃんと何ページ出力するか指定してください。");
const QString kNoHeight = QStringLiteral("ちゃんと用紙の高さを指定してください。");
const QString kNoWidth = QStringLiteral("ちゃんと用紙の幅を指定してください。");
const QString kInchUnit = QStringLiteral("1/100ｲﾝﾁ単位");
const QString kInchNote = QStringLiteral("単位は1/100ｲﾝﾁです");
const QString kCentiUnit = QStringLiteral("1/100ｾﾝﾁ単位");
const QString kCentiNote = QStringLiteral("単位は1/100ｾﾝﾁです");

// The edits in the order a table row lists them.
const int kEdits[] = {O::IDC_OPT_SETTING, O::IDC_OPT_COLUMNS, O::IDC_OPT_LINES, O::IDC_OPT_MAX_PAGE,
                      O::IDC_OPT_WIDTH,   O::IDC_OPT_HEIGHT,  O::IDC_OPT_GAP,   O::IDC_OPT_GAP_LR,
                      O::IDC_OPT_TOP,     O::IDC_OPT_LEFT};
// The expected label lists in the tests follow this order: the two unit labels first, then the
// note.
const int kLabels[] = {O::IDC_OPT_GAP_UNIT, O::IDC_OPT_OFFSET_UNIT, O::IDC_OPT_UNIT_NOTE};
// Inch, centimetre, no cut line, crop marks, print over lines.
const int kBoxes[] = {O::IDC_OPT_INCH_MODE, O::IDC_OPT_CENTI_MODE, O::IDC_OPT_NO_CUT_LINE,
                      O::IDC_OPT_CROP_MARKS, O::IDC_OPT_TRANSPARENT};

// Collects the texts in kEdits order, so one comparison covers a whole row and a failure prints
// all ten fields together.
QStringList Edits(CDialogDriver& d) {
    QStringList texts;
    for (int nID : kEdits)
        texts << d.Text(nID);
    return texts;
}

// Reads the labels that tell the unit apart. They follow the title's stored unit mode, while the
// inch box is ticked in either case.
QStringList Labels(CDialogDriver& d) {
    QStringList texts;
    for (int nID : kLabels)
        texts << d.Text(nID);
    return texts;
}

// Gives the check states in kBoxes order; {true, false, true, false, true} means inch mode, no cut
// line and print over lines are ticked.
std::vector<bool> Boxes(CDialogDriver& d) {
    std::vector<bool> checked;
    for (int nID : kBoxes)
        checked.push_back(d.Checked(nID));
    return checked;
}

// Gives each test its own profile, message capture and view. Rows inside one test share them,
// which is why the loops empty the profile with WriteBytes({}) or clear the records where an
// earlier row could show through.
class OptionsDialog : public ::testing::Test {
protected:
    // Runs the options dialog with fn as its user and inner as the user of the title list it
    // opens.
    int Run(const Steps& fn, const Steps& inner = {}, COptionsDlg* pDlg = nullptr) {
        // The local dialog serves tests that need only the driver. A caller passes its own when it
        // wants to reach controls directly or read members after DoModal has returned.
        COptionsDlg dlg;
        COptionsDlg& d = pDlg ? *pDlg : dlg;
        return RunNested(fn, inner, [&] { return d.DoModal(); });
    }
    // The same through the function the view runs.
    int RunForView(const Steps& fn, const Steps& inner = {}) {
        // Goes through the global editor hooks, so a test has to install fnRunOptions with
        // SetEditorHooks before calling this.
        return RunNested(fn, inner, [&] { return GetEditorHooks().fnRunOptions(&m_view); });
    }
    // Installs one hook for both dialogs and tells them apart by template id, because the title
    // list opens while the options dialog is still running. The call in run must open the options
    // dialog exactly once. If the steps return without closing the dialog, the tests expect the
    // run to end as IDCANCEL.
    int RunNested(const Steps& fn, const Steps& inner, const std::function<int()>& run) {
        int nOpened = 0;
        // The hook captures fn, inner and nOpened by reference, so it may only stay installed
        // while this function is running.
        CDialog::SetModalHook([&](CDialog& dlg) {
            CDialogDriver driver(dlg);
            if (dlg.GetTemplateId() == O::IDD) {
                ++nOpened;
                // Runs inside the modal call: the dialog's controls exist here, and a click on the
                // select button re-enters the hook for the title list before fn goes on.
                fn(driver);
            } else if (dlg.GetTemplateId() == CTitleListDlg::IDD && inner) {
                inner(driver);
            }
        });
        const int nResult = run();
        // Removes the hook before its captured locals go out of scope, and keeps a later dialog
        // from being driven by these steps.
        CDialog::SetModalHook({});
        EXPECT_EQ(nOpened, 1);
        return nResult;
    }
    // Each key has the form section/key and is split at the first slash, so "Shop/Width" becomes
    // key Width in section Shop. The map writes in sorted order, not in the order a row lists its
    // entries.
    void SetAll(const std::map<QString, QString>& values) {
        for (const auto& [strWhere, strValue] : values)
            m_profile.Set(strWhere.section('/', 0, 0), strWhere.section('/', 1), strValue);
    }
    // The file's sections and keys in file order, blank lines left out.
    QStringList FileLines() const {
        QStringList lines;
        // Latin-1 turns each byte into one character, so this suits profiles with ASCII names and
        // values; the tests with Japanese names read single keys through Get instead.
        for (const QString& str : QString::fromLatin1(m_profile.ReadBytes()).split("\r\n")) {
            if (!str.isEmpty())
                lines << str;
        }
        return lines;
    }
    // Besides returning the texts, this checks that each captured box made no beep and carried the
    // program's caption. Records pile up over several runs, so loops clear them first.
    QStringList Messages() const {
        QStringList texts;
        for (const CMessageBoxRecord& record : m_capture.m_records) {
            EXPECT_FALSE(record.bBeep) << record.strText.toStdString();
            EXPECT_EQ(record.strCaption, QStringLiteral("名刺印刷ソフトZarvok"));
            texts << record.strText;
        }
        return texts;
    }

    // Members are built in this order and destroyed in reverse, so the temporary profile and the
    // message capture are in place for the view's whole life.
    CTempProfile m_profile;
    CMessageCapture m_capture;
    CZarvokView m_view;
};

// Fixes the values shown when nothing is stored, which other tests rely on as their starting
// point, and that Escape leaves the file empty.
TEST_F(OptionsDialog, EmptyProfileOpensWithTheDefaults) {
    COptionsDlg dlg;
    EXPECT_EQ(Run(
                  [&](CDialogDriver& d) {
                      EXPECT_EQ(Edits(d), QStringList({"Default", "2", "4", "1", "358", "216", "10",
                                                       "10", "10", "10"}));
                      EXPECT_EQ(Labels(d), QStringList({kInchUnit, kInchUnit, kInchNote}));
                      EXPECT_EQ(Boxes(d), std::vector<bool>({true, false, false, false, false}));
                      EXPECT_TRUE(dlg.GetDlgItem(O::IDC_OPT_CENTI_MODE)->isEnabled());
                      EXPECT_TRUE(dlg.GetDlgItem(O::IDC_OPT_CROP_MARKS)->isEnabled());
                      EXPECT_TRUE(dlg.GetDlgItem(O::IDC_OPT_INCH_MODE)->isEnabled());
                      EXPECT_EQ(dlg.GetSafeHwnd()->windowTitle(), "オプション設定");
                      d.Key(Qt::Key_Escape);
                  },
                  {}, &dlg),
              IDCANCEL);
    EXPECT_TRUE(m_profile.ReadBytes().isEmpty()); // Cancel writes nothing
    EXPECT_TRUE(m_capture.m_records.empty());
}

// Each row fills the profile, opens the dialog and compares all fields, labels and boxes. Column,
// Line, Top and Left come from [Option] and the print-over-lines flag from [PrintMode], while the
// rest belongs to the current title's section.
TEST_F(OptionsDialog, OpeningReadsTheCurrentTitleAndTheSharedValues) {
    // Width and height are replaced as a pair when either one reads as zero: a stored width of 300
    // with height 0 shows 358 by 216, and "abc" counts as zero. Only zero does this, so a height
    // of -3 is shown as stored. The replacement is 910 by 540 when the title's unit mode is 0. The
    // last row also stores Width=111 under Default, which must not show while Shop is current.
    const struct {
        const char* pszCase;
        std::map<QString, QString> stored;
        QStringList edits; // setting, across, down, pages, width, height, gap, gap LR, top, left
        QStringList labels;
        std::vector<bool> boxes;
    } kRows[] = {
        {"gap LR defaults to gap",
         {{"Default/Gap", "20"}},
         {"Default", "2", "4", "1", "358", "216", "20", "20", "10", "10"},
         {kInchUnit, kInchUnit, kInchNote},
         {true, false, false, false, false}},
        {"zero height replaces both",
         {{"Default/Height", "0"}, {"Default/Width", "300"}},
         {"Default", "2", "4", "1", "358", "216", "10", "10", "10", "10"},
         {kInchUnit, kInchUnit, kInchNote},
         {true, false, false, false, false}},
        {"width without digits replaces both",
         {{"Default/Height", "100"}, {"Default/Width", "abc"}},
         {"Default", "2", "4", "1", "358", "216", "10", "10", "10", "10"},
         {kInchUnit, kInchUnit, kInchNote},
         {true, false, false, false, false}},
        {"centimetre title without a size",
         {{"Default/UnitMode", "0"}},
         {"Default", "2", "4", "1", "910", "540", "10", "10", "10", "10"},
         {kCentiUnit, kCentiUnit, kCentiNote},
         {true, false, false, false, false}},
        {"other unit mode, stored size",
         {{"Default/UnitMode", "2"}, {"Default/Width", "900"}, {"Default/Height", "500"}},
         {"Default", "2", "4", "1", "900", "500", "10", "10", "10", "10"},
         {kCentiUnit, kCentiUnit, kCentiNote},
         {true, false, false, false, false}},
        {"current title's values as stored",
         {{"Option/CurTitle", "Shop"},
          {"Option/Column", "3"},
          {"Option/Line", "x"},
          {"Option/Top", "-5"},
          {"Option/Left", " 7"},
          {"Shop/MaxPage", "abc"},
          {"Shop/Width", "400"},
          {"Shop/Height", "-3"},
          {"Shop/Gap", "1"},
          {"Shop/GapLR", ""},
          {"Shop/NoCutLine", "2"},
          {"Shop/UnitMode", "1"},
          {"PrintMode/bTransparent", "1"},
          {"Default/Width", "111"},
          {"Default/NoCutLine", "0"}},
         {"Shop", "3", "x", "abc", "400", "-3", "1", "", "-5", " 7"},
         {kInchUnit, kInchUnit, kInchNote},
         {true, false, true, false, true}},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.pszCase);
        m_profile.WriteBytes({});
        SetAll(row.stored);
        // Taken after the row's values are written, so the comparison below proves that opening
        // and dismissing the dialog changes no byte of the file.
        const QByteArray before = m_profile.ReadBytes();
        COptionsDlg dlg;
        Run(
            [&](CDialogDriver& d) {
                EXPECT_EQ(Edits(d), row.edits);
                EXPECT_EQ(Labels(d), row.labels);
                EXPECT_EQ(Boxes(d), row.boxes);
                EXPECT_TRUE(dlg.GetDlgItem(O::IDC_OPT_CENTI_MODE)->isEnabled());
            },
            {}, &dlg);
        // Holds for the centimetre rows too: the dialog works in inch mode whatever unit mode the
        // title has stored, and only the labels differ.
        EXPECT_EQ(dlg.m_nUnitMode, 1);
        EXPECT_EQ(dlg.m_bCentiMode, 0);
        EXPECT_EQ(m_profile.ReadBytes(), before);
    }
    EXPECT_TRUE(m_capture.m_records.empty());
}

// OK converts nothing: the 910 by 540 that a centimetre title opens with is written unchanged,
// next to a unit mode that now says inch.
TEST_F(OptionsDialog, CentimetreTitleIsStoredInInchModeWithItsNumbers) {
    m_profile.Set("Default", "UnitMode", "0");
    EXPECT_EQ(Run([](CDialogDriver& d) { d.Click(IDOK); }), IDOK);
    EXPECT_EQ(m_profile.Get("Default", "UnitMode"), "1");
    EXPECT_EQ(m_profile.Get("Default", "Width"), "910");
    EXPECT_EQ(m_profile.Get("Default", "Height"), "540");
}

// Columns, lines, pages, width and height refuse a negative number with one message and go back to
// their default. Gaps, offsets and the setting name accept a minus sign.
TEST_F(OptionsDialog, NegativeNumbersResetOnlyTheirField) {
    // The sign counts only when the text reads as a number below zero. " -1" does despite its
    // leading space; "-" alone, "- 3", "3-" and "-0" do not, so a user can begin typing a minus
    // without being interrupted.
    const struct {
        int nField;
        QString strTyped;
        QString strShown;
        QStringList messages;
    } kRows[] = {
        {O::IDC_OPT_COLUMNS, "-", "-", {}},
        {O::IDC_OPT_COLUMNS, "-3", "2", {kInvalid}},
        {O::IDC_OPT_COLUMNS, " -1", "2", {kInvalid}},
        {O::IDC_OPT_COLUMNS, "0", "0", {}},
        {O::IDC_OPT_COLUMNS, "-0", "-0", {}},
        {O::IDC_OPT_COLUMNS, "abc", "abc", {}},
        {O::IDC_OPT_COLUMNS, "- 3", "- 3", {}},
        {O::IDC_OPT_COLUMNS, "3-", "3-", {}},
        {O::IDC_OPT_LINES, "-7", "4", {kInvalid}},
        {O::IDC_OPT_MAX_PAGE, "-2", "1", {kInvalid}},
        {O::IDC_OPT_WIDTH, "-9", "358", {kInvalid}},
        {O::IDC_OPT_HEIGHT, "-1", "216", {kInvalid}},
        {O::IDC_OPT_GAP, "-5", "-5", {}},
        {O::IDC_OPT_GAP_LR, "-5", "-5", {}},
        {O::IDC_OPT_TOP, "-5", "-5", {}},
        {O::IDC_OPT_LEFT, "-5", "-5", {}},
        {O::IDC_OPT_SETTING, "-5", "-5", {}},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.strTyped.toStdString() + " in " + std::to_string(row.nField));
        m_capture.m_records.clear();
        Run([&](CDialogDriver& d) {
            // Another field's new text, typed first, survives the reset.
            const int nOther =
                row.nField == O::IDC_OPT_LINES ? O::IDC_OPT_COLUMNS : O::IDC_OPT_LINES;
            d.Type(nOther, "7");
            // Typing alone triggers the check, without OK or a change of focus. Comparing the
            // messages below also shows that putting the default back raises no second one.
            d.Type(row.nField, row.strTyped);
            EXPECT_EQ(d.Text(row.nField), row.strShown);
            EXPECT_EQ(d.Text(nOther), "7");
            EXPECT_TRUE(d.IsOpen());
        });
        EXPECT_EQ(Messages(), row.messages);
    }
}

// Separates the fixed default from the value the field opened with: a centimetre title opens at
// height 540, yet a negative entry still gives 216.
TEST_F(OptionsDialog, HeightResetsTo216WhateverSetTheSize) {
    const struct {
        const char* pszCase;
        std::map<QString, QString> stored;
        bool bStandard;
    } kRows[] = {
        {"after 標準設定", {{"Default/Width", "500"}, {"Default/Height", "300"}}, true},
        {"centimetre title", {{"Default/UnitMode", "0"}}, false},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.pszCase);
        m_profile.WriteBytes({});
        SetAll(row.stored);
        m_capture.m_records.clear();
        Run([&](CDialogDriver& d) {
            if (row.bStandard)
                d.Click(O::IDC_OPT_STANDARD_SIZE);
            d.Type(O::IDC_OPT_HEIGHT, "-1");
            EXPECT_EQ(d.Text(O::IDC_OPT_HEIGHT), "216");
        });
        EXPECT_EQ(Messages(), QStringList{kInvalid});
    }
}

// The button touches width and height only. The typed 5 columns and gap 3 survive, and the
// left-right gap stays 10 because it takes the gap's value on loading, not while the gap is being
// edited.
TEST_F(OptionsDialog, StandardSizeChangesOnlyTheCardSize) {
    m_profile.Set("Default", "Width", "500");
    m_profile.Set("Default", "Height", "300");
    Run([](CDialogDriver& d) {
        d.Type(O::IDC_OPT_COLUMNS, "5");
        d.Type(O::IDC_OPT_GAP, "3");
        d.Click(O::IDC_OPT_STANDARD_SIZE);
        EXPECT_EQ(Edits(d),
                  QStringList({"Default", "5", "4", "1", "358", "216", "3", "10", "10", "10"}));
    });
    EXPECT_TRUE(m_capture.m_records.empty());
}

// A plain check box would be off after the first and third click, so three clicks cover both
// states. The labels stay in centimetres and the typed width stays 123, so clicking does not
// switch or convert units either.
TEST_F(OptionsDialog, InchModeStaysOnWhenItsBoxIsClicked) {
    m_profile.Set("Default", "UnitMode", "0");
    Run([](CDialogDriver& d) {
        d.Type(O::IDC_OPT_WIDTH, "123");
        for (int i = 0; i < 3; ++i) {
            d.Click(O::IDC_OPT_INCH_MODE);
            EXPECT_EQ(Boxes(d), std::vector<bool>({true, false, false, false, false}));
            EXPECT_EQ(d.Text(O::IDC_OPT_WIDTH), "123");
            EXPECT_EQ(Labels(d), QStringList({kCentiUnit, kCentiUnit, kCentiNote}));
        }
    });
}

// OK checks columns, lines, pages, height and width in that order and stops at the first empty
// one. Height comes before width, unlike the order in kEdits.
TEST_F(OptionsDialog, OkNeedsTheFiveFieldsInOrder) {
    // Each row empties the field that should be reported together with others checked after it.
    // The first row clears lines before columns and still expects the columns message, so the
    // order of clearing has no influence.
    const struct {
        std::vector<int> cleared;
        QString strMessage;
        int nFocus;
    } kRows[] = {
        {{O::IDC_OPT_LINES, O::IDC_OPT_COLUMNS}, kNoColumns, O::IDC_OPT_COLUMNS},
        {{O::IDC_OPT_WIDTH, O::IDC_OPT_HEIGHT, O::IDC_OPT_MAX_PAGE, O::IDC_OPT_LINES},
         kNoLines,
         O::IDC_OPT_LINES},
        {{O::IDC_OPT_WIDTH, O::IDC_OPT_HEIGHT, O::IDC_OPT_MAX_PAGE},
         kNoMaxPage,
         O::IDC_OPT_MAX_PAGE},
        {{O::IDC_OPT_WIDTH, O::IDC_OPT_HEIGHT}, kNoHeight, O::IDC_OPT_HEIGHT},
        {{O::IDC_OPT_WIDTH}, kNoWidth, O::IDC_OPT_WIDTH},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.strMessage.toStdString());
        m_capture.m_records.clear();
        COptionsDlg dlg;
        EXPECT_EQ(Run(
                      [&](CDialogDriver& d) {
                          for (int nID : row.cleared)
                              d.Type(nID, "");
                          d.Type(O::IDC_OPT_GAP, ""); // not required
                          d.Click(IDOK);
                          // A refused OK keeps the dialog open with the focus in the offending
                          // field. The steps then return without closing it, hence the IDCANCEL
                          // expected from the run.
                          EXPECT_TRUE(d.IsOpen());
                          EXPECT_EQ(dlg.GetSafeHwnd()->focusWidget(), dlg.GetDlgItem(row.nFocus));
                      },
                      {}, &dlg),
                  IDCANCEL);
        EXPECT_EQ(Messages(), QStringList{row.strMessage});
        EXPECT_TRUE(m_profile.ReadBytes().isEmpty());
    }
}

// The profile is compared line by line, so both the text of the values and the order of first
// writing count. MaxPage=abc shows that OK stores what was typed without turning it into a number.
TEST_F(OptionsDialog, OkWritesTheThirteenValuesInOrderAsTyped) {
    // Writes that land in one section show their order there: with the setting name "Option"
    // all but the last go to [Option], with "PrintMode" the title's seven join the last one.
    const Steps typeAll = [](CDialogDriver& d) {
        d.Type(O::IDC_OPT_COLUMNS, "3");
        d.Type(O::IDC_OPT_LINES, "5");
        d.Type(O::IDC_OPT_MAX_PAGE, "abc");
        d.Type(O::IDC_OPT_WIDTH, "300");
        d.Type(O::IDC_OPT_HEIGHT, "200");
        d.Type(O::IDC_OPT_GAP, "7");
        d.Type(O::IDC_OPT_GAP_LR, "");
        d.Type(O::IDC_OPT_TOP, "-4");
        d.Type(O::IDC_OPT_LEFT, "12");
        d.Click(O::IDC_OPT_NO_CUT_LINE);
        d.Click(O::IDC_OPT_TRANSPARENT);
    };
    // No single row shows the full order. "Option" fixes the first twelve writes, "PrintMode"
    // shows that bTransparent comes after the title's seven, and "Default" shows the usual spread
    // over three sections.
    const struct {
        QString strSetting;
        QStringList lines;
    } kRows[] = {
        {"Option",
         {"[Option]", "CurTitle=Option", "Column=3", "Line=5", "MaxPage=abc", "UnitMode=1",
          "Height=200", "Width=300", "Gap=7", "GapLR=", "Top=-4", "Left=12", "NoCutLine=1",
          "[PrintMode]", "bTransparent=1"}},
        {"PrintMode",
         {"[Option]", "CurTitle=PrintMode", "Column=3", "Line=5", "Top=-4", "Left=12",
          "[PrintMode]", "MaxPage=abc", "UnitMode=1", "Height=200", "Width=300", "Gap=7",
          "GapLR=", "NoCutLine=1", "bTransparent=1"}},
        {"Default",
         {"[Option]", "CurTitle=Default", "Column=3", "Line=5", "Top=-4", "Left=12", "[Default]",
          "MaxPage=abc", "UnitMode=1", "Height=200", "Width=300", "Gap=7", "GapLR=", "NoCutLine=1",
          "[PrintMode]", "bTransparent=1"}},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.strSetting.toStdString());
        m_profile.WriteBytes({});
        EXPECT_EQ(Run([&](CDialogDriver& d) {
                      typeAll(d);
                      d.Type(O::IDC_OPT_SETTING, row.strSetting);
                      d.Click(IDOK);
                  }),
                  IDOK);
        EXPECT_EQ(FileLines(), row.lines);
    }
    EXPECT_TRUE(m_capture.m_records.empty());
}

// Return acts as OK. Defaults that were only shown become stored values here, so a later change of
// a default would not reach a profile saved this way.
TEST_F(OptionsDialog, UntouchedEmptyProfileStoresTheDefaults) {
    EXPECT_EQ(Run([](CDialogDriver& d) { d.Key(Qt::Key_Return); }), IDOK);
    EXPECT_EQ(FileLines(), QStringList({"[Option]", "CurTitle=Default", "Column=2", "Line=4",
                                        "Top=10", "Left=10", "[Default]", "MaxPage=1", "UnitMode=1",
                                        "Height=216", "Width=358", "Gap=10", "GapLR=10",
                                        "NoCutLine=0", "[PrintMode]", "bTransparent=0"}));
}

// CropMarks is written when the box is ticked or when the key already exists. A title without the
// key that leaves the box alone stays without it, while unticking a stored "1" writes "0" and
// keeps the key.
TEST_F(OptionsDialog, CropMarksAreReadAndStoredOnlyForATitleThatUsesThem) {
    // "7" shows that a nonzero number counts as ticked; the click then unticks it, so "0" is
    // stored.
    const struct {
        const char* pszStored; // nullptr: no key
        bool bClick;
        bool bShownChecked;
        const char* pszAfter; // nullptr: still no key
    } kCases[] = {
        {nullptr, false, false, nullptr}, {nullptr, true, false, "1"}, {"1", false, true, "1"},
        {"1", true, true, "0"},           {"0", false, false, "0"},    {"7", true, true, "0"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::string(c.pszStored ? c.pszStored : "none") + (c.bClick ? " click" : ""));
        m_profile.WriteBytes({});
        if (c.pszStored)
            m_profile.Set("Default", "CropMarks", c.pszStored);
        EXPECT_EQ(Run([&](CDialogDriver& d) {
                      EXPECT_EQ(d.Checked(O::IDC_OPT_CROP_MARKS), c.bShownChecked);
                      if (c.bClick)
                          d.Click(O::IDC_OPT_CROP_MARKS);
                      d.Click(IDOK);
                  }),
                  IDOK);
        // HasKey is needed for the last case, because a read with a default cannot tell a missing
        // key from one stored with that same default.
        if (c.pszAfter)
            EXPECT_EQ(GetAppProfile().GetProfileString("Default", "CropMarks", ""), c.pszAfter);
        else
            EXPECT_FALSE(GetAppProfile().HasKey("Default", "CropMarks"));
    }
}

// Changing the name does not load another title: the values on screen go into the new section on
// OK, whether the name was typed or picked from the list.
TEST_F(OptionsDialog, NewSettingNameTakesTheShownValuesAndBecomesCurrent) {
    const std::map<QString, QString> kDefault = {{"Default/Width", "400"},
                                                 {"Default/Height", "250"},
                                                 {"Default/Gap", "5"},
                                                 {"Default/MaxPage", "3"},
                                                 {"Default/氏名1", "山田"}};
    const struct {
        const char* pszCase;
        Steps fn;
        Steps inner;
        QString strName; // also the setting shown after the title list
    } kRows[] = {
        {"typed", [](CDialogDriver& d) { d.Type(O::IDC_OPT_SETTING, "Shop"); }, {}, "Shop"},
        {"chosen from the title list", [](CDialogDriver& d) { d.Click(O::IDC_OPT_SELECT_SETTING); },
         [](CDialogDriver& t) {
             // The title list opens on the name shown in the options dialog, which is Default here
             // as the profile has no CurTitle.
             EXPECT_EQ(t.Text(CTitleListDlg::IDC_TITLE_NAME), "Default");
             t.Type(CTitleListDlg::IDC_TITLE_NAME, "店舗");
             t.Click(IDOK);
         },
         "店舗"},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.pszCase);
        m_profile.WriteBytes({});
        SetAll(kDefault);
        EXPECT_EQ(Run(
                      [&](CDialogDriver& d) {
                          row.fn(d);
                          EXPECT_EQ(d.Text(O::IDC_OPT_SETTING), row.strName);
                          // Nothing is reloaded from the new name's section.
                          EXPECT_EQ(d.Text(O::IDC_OPT_WIDTH), "400");
                          d.Click(IDOK);
                      },
                      row.inner),
                  IDOK);
        EXPECT_EQ(m_profile.Get("Option", "CurTitle"), row.strName);
        // GapLR is 5 although Default has no such key: it took the gap's 5 when the dialog opened,
        // and OK stores it under the new name.
        const std::map<QString, QString> want = {
            {"MaxPage", "3"}, {"Width", "400"},  {"Height", "250"}, {"Gap", "5"},
            {"GapLR", "5"},   {"UnitMode", "1"}, {"NoCutLine", "0"}};
        for (const auto& [strKey, strValue] : want)
            EXPECT_EQ(m_profile.Get(row.strName, strKey), strValue) << strKey.toStdString();
        // OK writes only the dialog's own values, so another key of the old section is not carried
        // over to the new one.
        EXPECT_EQ(m_profile.Get(row.strName, "氏名1"), std::nullopt);
        // The old title keeps its section as it was.
        for (const auto& [strWhere, strValue] : kDefault)
            EXPECT_EQ(m_profile.Get("Default", strWhere.section('/', 1)), strValue);
        // The left-right gap filled in on loading must not be written back to the title it was
        // read for.
        EXPECT_EQ(m_profile.Get("Default", "GapLR"), std::nullopt);
    }
}

// The name passes both ways between the dialogs: the box sets where the list starts, and only OK
// in the list changes the box.
TEST_F(OptionsDialog, TitleListStartsAtTheShownNameAndCancelKeepsIt) {
    m_profile.Set("Option", "CurTitle", "Shop");
    int nListRuns = 0;
    EXPECT_EQ(Run(
                  [](CDialogDriver& d) {
                      d.Type(O::IDC_OPT_SETTING, "Typed");
                      d.Click(O::IDC_OPT_SELECT_SETTING);
                      EXPECT_EQ(d.Text(O::IDC_OPT_SETTING), "Typed");
                      d.Type(O::IDC_OPT_SETTING, "");
                      d.Click(O::IDC_OPT_SELECT_SETTING);
                      EXPECT_EQ(d.Text(O::IDC_OPT_SETTING), "Shop");
                      d.Click(IDCANCEL);
                  },
                  [&](CDialogDriver& t) {
                      // The same steps serve both openings of the list, so the counter tells the
                      // cancelled first run from the accepted second one.
                      if (nListRuns++ == 0) {
                          EXPECT_EQ(t.Text(CTitleListDlg::IDC_TITLE_NAME), "Typed");
                          t.Type(CTitleListDlg::IDC_TITLE_NAME, "Other");
                          t.Click(IDCANCEL);
                      } else {
                          // An empty box leaves the list to start at the current title.
                          EXPECT_EQ(t.Text(CTitleListDlg::IDC_TITLE_NAME), "Shop");
                          t.Click(IDOK);
                      }
                  }),
              IDCANCEL);
    EXPECT_EQ(nListRuns, 2);
    EXPECT_EQ(m_profile.Get("Option", "CurTitle"), "Shop");
}

// The guide colour bypasses OK and Cancel and goes into the profile as soon as a colour is chosen.
TEST_F(OptionsDialog, GuideColourIsStoredAtOnceWhateverEndsTheDialog) {
    // An answer of nullopt means no colour was chosen, so the stored 42 must remain. The others
    // are stored as decimal COLORREF values with red in the lowest byte: RGB(1, 2, 3) is 1 + 2*256
    // + 3*65536 = 197121.
    const struct {
        std::optional<COLORREF> answer;
        int nEnd;
        std::optional<QString> stored;
    } kRows[] = {
        {RGB(1, 2, 3), IDCANCEL, "197121"},
        {RGB(255, 255, 255), IDOK, "16777215"},
        {std::nullopt, IDCANCEL, "42"},
    };
    for (const auto& row : kRows) {
        m_profile.WriteBytes({});
        m_profile.Set("Option", "Hojosen", "42");
        CColorAnswer answer(row.answer);
        EXPECT_EQ(Run([&](CDialogDriver& d) {
                      d.Click(O::IDC_OPT_GUIDE_COLOR);
                      EXPECT_EQ(m_profile.Get("Option", "Hojosen"), row.stored);
                      EXPECT_TRUE(d.IsOpen());
                      d.Click(row.nEnd);
                  }),
                  row.nEnd);
        // Exactly one colour choice is expected, and it starts at black although 42 is stored.
        EXPECT_EQ(answer.m_initial, std::vector<COLORREF>{RGB(0, 0, 0)});
        EXPECT_EQ(m_profile.Get("Option", "Hojosen"), row.stored);
        // Column serves as the sign that OK's writes took place; after Cancel it is absent even
        // though the colour was kept.
        EXPECT_EQ(m_profile.Get("Option", "Column").has_value(), row.nEnd == IDOK);
    }
}

// Sheet records of one screen paint.
std::vector<QJsonObject> Paint(CZarvokView& view) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CTraceDC dc(&buffer, CRect(0, 0, 826, -1169));
    // The view prepares the context before it draws, the same order MFC uses for a screen paint.
    view.OnPrepareDC(&dc);
    view.OnDraw(&dc);
    std::vector<QJsonObject> records;
    for (const QByteArray& line : buffer.data().split('\n')) {
        if (!line.isEmpty())
            records.push_back(QJsonDocument::fromJson(line).object());
    }
    return records;
}

// Follows a setting from the dialog through the profile to the lines on the sheet. The hooks are
// global, so they are emptied again once the dialog runs are over.
TEST_F(OptionsDialog, ViewFollowsTheNewSettingAfterOk) {
    CEditorHooks hooks;
    hooks.fnRunOptions = RunOptionsDialog;
    SetEditorHooks(hooks);
    // Shop's stored 300 by 150 differs from both the defaults and the sizes typed later, so the
    // 250 by 120 found at the end can only come from the dialog's OK.
    m_profile.Set("Shop", "Width", "300");
    m_profile.Set("Shop", "Height", "150");
    m_view.OnInitialUpdate();
    ASSERT_EQ(m_view.GetDesign().layout.nWidth, 358);
    EXPECT_EQ(RunForView([](CDialogDriver& d) { d.Click(IDCANCEL); }), IDCANCEL);
    EXPECT_EQ(RunForView(
                  [](CDialogDriver& d) {
                      d.Type(O::IDC_OPT_COLUMNS, "3");
                      d.Type(O::IDC_OPT_LINES, "1");
                      d.Type(O::IDC_OPT_GAP_LR, "20");
                      d.Click(O::IDC_OPT_SELECT_SETTING);
                      d.Type(O::IDC_OPT_WIDTH, "250");
                      d.Type(O::IDC_OPT_HEIGHT, "120");
                      d.Click(IDOK);
                  },
                  [](CDialogDriver& t) {
                      t.Type(CTitleListDlg::IDC_TITLE_NAME, "Shop");
                      t.Click(IDOK);
                  }),
              IDOK);
    SetEditorHooks({});
    // What the view re-reads after OK: the current title's card size, the grid at each paint.
    m_view.OnInitialUpdate();
    EXPECT_EQ(m_view.GetDesign().title.strName, "Shop");
    EXPECT_EQ(m_view.GetDesign().layout.nWidth, 250);
    EXPECT_EQ(m_view.GetDesign().layout.nHeight, 120);
    std::vector<int> cardLefts;
    // Equal x1 and x2 pick out vertical lines. With a single row of cards each position occurs
    // once, giving six for three cards.
    for (const QJsonObject& record : Paint(m_view)) {
        if (record["op"] == "line" && record["x1"] == record["x2"])
            cardLefts.push_back(record["x1"].toInt());
    }
    EXPECT_EQ(m_view.GetDesign().layout.nColumns, 3);
    EXPECT_EQ(m_view.GetDesign().layout.nLines, 1);
    // Each card's two vertical cut lines: left edge and left edge + width, columns 270 apart.
    EXPECT_EQ(cardLefts, std::vector<int>({15, 265, 285, 535, 555, 805}));
}

// Here the view's own OnOptions runs the dialog, so the re-reading and the single update call
// after OK come from the view and not from the test.
TEST_F(OptionsDialog, ViewReReadsTheGridAndTheNewTitlesCardSizeAfterOkOnly) {
    CEditorHooks hooks;
    hooks.fnRunOptions = RunOptionsDialog;
    SetEditorHooks(hooks);
    int nUpdates = 0;
    m_view.SetUpdateAllViews([&] { ++nUpdates; });
    // The members after the steps are the expected design and update count. Lines typed as "x"
    // reach the view as 0. A width of "0" passes OK because the field is not empty, but the view
    // then replaces both sizes with 358 by 216.
    const struct {
        const char* pszCase;
        Steps fn;
        int nColumns, nLines;
        QString strTitle;
        int nWidth, nHeight;
        int nUpdates;
    } kRows[] = {
        {"Cancel",
         [](CDialogDriver& d) {
             d.Type(O::IDC_OPT_COLUMNS, "5");
             d.Click(IDCANCEL);
         },
         9, 9, "Sentinel", 1, 1, 0},
        {"OK, new title and size",
         [](CDialogDriver& d) {
             d.Type(O::IDC_OPT_SETTING, "Shop");
             d.Type(O::IDC_OPT_COLUMNS, "3");
             d.Type(O::IDC_OPT_LINES, "x");
             d.Type(O::IDC_OPT_WIDTH, "250");
             d.Type(O::IDC_OPT_HEIGHT, "120");
             d.Click(IDOK);
         },
         3, 0, "Shop", 250, 120, 1},
        {"OK, zero width",
         [](CDialogDriver& d) {
             d.Type(O::IDC_OPT_WIDTH, "0");
             d.Click(IDOK);
         },
         2, 4, "Default", 358, 216, 1},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.pszCase);
        m_profile.WriteBytes({});
        nUpdates = 0;
        // Puts values into the view that the profile does not hold. If they are still there after
        // Cancel, nothing was read again; after OK each of them must have been replaced.
        CCardDesign sentinel;
        sentinel.layout.nColumns = sentinel.layout.nLines = 9;
        sentinel.title.strName = "Sentinel";
        sentinel.layout.nWidth = sentinel.layout.nHeight = 1;
        m_view.m_sheet.SetDesign(sentinel);
        // OnOptions hands back no result to compare, so the lambda returns a dummy 0 and the
        // checks look at the view instead.
        RunNested(row.fn, {}, [&] {
            m_view.OnOptions();
            return 0;
        });
        EXPECT_EQ(m_view.GetDesign().layout.nColumns, row.nColumns);
        EXPECT_EQ(m_view.GetDesign().layout.nLines, row.nLines);
        EXPECT_EQ(m_view.GetDesign().title.strName, row.strTitle);
        EXPECT_EQ(m_view.GetDesign().layout.nWidth, row.nWidth);
        EXPECT_EQ(m_view.GetDesign().layout.nHeight, row.nHeight);
        EXPECT_EQ(nUpdates, row.nUpdates);
    }
    SetEditorHooks({});
}

} // namespace
