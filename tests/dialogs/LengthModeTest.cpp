// ｾﾝﾁﾓｰﾄﾞ in the dialogs: lengths shown and typed in hundredths of a centimetre with their
// millimetres, stored as the nearest hundredth of an inch; refusals store nothing; the mode is
// the program's own setting "Settings"/"CentiMode", read through the application object.
#include "DialogDriver.h"
#include "TestBytes.h"

#include "TempProfile.h"
#include "dialogs/DecoLineDlg.h"
#include "dialogs/ItemInputDlg.h"
#include "dialogs/LengthMode.h"
#include "dialogs/OptionsDlg.h"
#include "dialogs/PictureDlg.h"
#include "dialogs/QrCodeDlg.h"
#include "dialogs/SheetPresetDlg.h"
#include "platform/WinApp.h"
#include "settings/ProfileStore.h"
#include "view/ZarvokView.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPrinter>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

using O = COptionsDlg;
using I = CItemInputDlg;
using L = CDecoLineDlg;
using P = CPictureDlg;
using Q = CQrCodeDlg;
using Steps = std::function<void(CDialogDriver&)>;

// The refusal text that the options, item, line and QR code tests expect for text that gives no
// usable number.
const QString kInvalid = QStringLiteral("不正な値です");
const QString kCentiUnit = QStringLiteral("1/100ｾﾝﾁ単位");
const QString kCentiNote = QStringLiteral("単位は1/100ｾﾝﾁです");
const QString kInchUnit = QStringLiteral("1/100ｲﾝﾁ単位");
const QString kInchNote = QStringLiteral("単位は1/100ｲﾝﾁです");
// The sheet is named in millimetres whatever the mode, so this text holds only while the printer
// set up below is A4.
const QString kA4 = QStringLiteral("用紙(幅 210.0 mm、高さ 297.0 mm)からはみ出す値です。");

// The application object as the program's: its profile functions are the profile's, and the
// printer is an A4 PDF file, never a real queue.
class CSettingsApp : public CWinApp {
public:
    // Full page makes the printer measure the whole sheet instead of its printable area, which
    // matches the 210 × 297 mm that the refusal text names.
    CSettingsApp() {
        GetPrinter()->setOutputFormat(QPrinter::PdfFormat);
        GetPrinter()->setPageSize(QPageSize(QPageSize::A4));
        GetPrinter()->setFullPage(true);
    }
    int GetProfileInt(const QString& strSection, const QString& strEntry, int nDefault) override {
        return GetAppProfile().GetProfileInt(strSection, strEntry, nDefault);
    }
    bool WriteProfileInt(const QString& strSection, const QString& strEntry, int nValue) override {
        return GetAppProfile().WriteProfileInt(strSection, strEntry, nValue);
    }
    // Answers at once, so that no message box waits for a user.
    int DoMessageBox(const QString&) override { return IDOK; }
};

// Common ground for the dialog tests. A test writes the profile, opens a dialog, drives it through
// its controls, then reads the messages and the stored values back. Stored lengths are hundredths
// of an inch in either mode; what differs is the text in the fields.
class LengthMode : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty callback stands in for redrawing the views, so a dialog can ask for an update
        // with no window behind it.
        m_view.SetUpdateAllViews([] {});
    }
    // The modal hook is static and would outlast the test, along with whatever its function
    // captured by reference.
    void TearDown() override { CDialog::SetModalHook({}); }
    // Writes the setting straight to the profile, so call it before the dialog is opened.
    void Centi() { m_profile.Set("Settings", "CentiMode", "1"); }
    // Hands over the recorded messages and forgets them, so each check sees just those since the
    // previous call. A test that skips a call would find old messages mixed into its next check.
    QStringList Messages() {
        QStringList texts;
        for (const CMessageBoxRecord& record : m_capture.m_records)
            texts << record.strText;
        m_capture.m_records.clear();
        return texts;
    }
    // Runs a fresh options dialog with the given steps and returns its result, IDOK or IDCANCEL.
    // The steps have to close the dialog themselves.
    int RunOptions(const Steps& fn) {
        COptionsDlg dlg;
        return RunModal(dlg, fn);
    }

    // Members are built in this order and destroyed in reverse, so the temporary profile exists
    // before the application object and the view and outlives both.
    CTempProfile m_profile;
    CMessageCapture m_capture;
    CSettingsApp m_app;
    CZarvokView m_view;
};

// Reads width, height, gap, left-right gap, top and left, in that order. The expected lists in the
// tests below rely on it.
QStringList Sizes(CDialogDriver& d) {
    QStringList texts;
    for (int nID : {O::IDC_OPT_WIDTH, O::IDC_OPT_HEIGHT, O::IDC_OPT_GAP, O::IDC_OPT_GAP_LR,
                    O::IDC_OPT_TOP, O::IDC_OPT_LEFT})
        texts << d.Text(nID);
    return texts;
}

// Reads the three texts that name the unit, in the order gap, offset, note, so that a switch which
// forgets one of them is noticed.
QStringList Labels(CDialogDriver& d) {
    return {d.Text(O::IDC_OPT_GAP_UNIT), d.Text(O::IDC_OPT_OFFSET_UNIT),
            d.Text(O::IDC_OPT_UNIT_NOTE)};
}

TEST_F(LengthMode, ModeIsTheProgramsSettingAndOnlyOneIsOn) {
    // With no entry in the profile the unit is inches.
    EXPECT_FALSE(CurrentLengthUnit().IsCenti());
    const struct {
        const char* pszStored;
        // Only a stored 1 turns centimetres on. Empty text, letters and other numbers such as 2
        // all mean inches.
        bool bCenti;
    } kRows[] = {{"1", true}, {"0", false}, {"", false}, {"2", false}, {"x", false}};
    for (const auto& row : kRows) {
        m_profile.Set("Settings", "CentiMode", row.pszStored);
        EXPECT_EQ(CurrentLengthUnit().IsCenti(), row.bCenti) << row.pszStored;
    }
    // Setting the mode writes 0 for inches instead of removing the entry.
    ASSERT_TRUE(SetCentiMode(true));
    EXPECT_EQ(m_profile.Get("Settings", "CentiMode"), "1");
    ASSERT_TRUE(SetCentiMode(false));
    EXPECT_EQ(m_profile.Get("Settings", "CentiMode"), "0");
}

TEST_F(LengthMode, OptionsRoundTripOfTheJapaneseCard) {
    Centi();
    EXPECT_EQ(RunOptions([&](CDialogDriver& d) {
                  EXPECT_TRUE(d.Checked(O::IDC_OPT_CENTI_MODE));
                  EXPECT_FALSE(d.Checked(O::IDC_OPT_INCH_MODE));
                  EXPECT_EQ(Labels(d), QStringList({kCentiUnit, kCentiUnit, kCentiNote}));
                  // The standard card and the offsets of an empty profile, in centimetres.
                  EXPECT_EQ(Sizes(d), QStringList({"909", "549", "25", "25", "25", "25"}));
                  // The millimetres come from the stored inches, not from the rounded field: 358 ×
                  // 0.254 = 90.93, although the field says 909. There is no ≒ here because 909 is
                  // exactly how 358 is shown.
                  EXPECT_EQ(d.Text(O::IDC_OPT_MM_NOTE),
                            "名刺 90.93 mm × 54.86 mm  間隔 2.54 mm × 2.54 mm\n"
                            "開始位置 2.54 mm × 2.54 mm");
                  // 910 / 2.54 = 358.27 is stored as 358, the same as for 909. Since 358 is shown
                  // as 909 and not 910, the note marks the width with ≒. For the height, 550 /
                  // 2.54 = 216.54 gives 217, which is 55.12 mm.
                  d.Type(O::IDC_OPT_WIDTH, "910");
                  d.Type(O::IDC_OPT_HEIGHT, "550");
                  EXPECT_EQ(d.Text(O::IDC_OPT_MM_NOTE),
                            "名刺 ≒90.93 mm × ≒55.12 mm  間隔 2.54 mm × 2.54 mm\n"
                            "開始位置 2.54 mm × 2.54 mm(≒ は1/100ｲﾝﾁに丸めて保存)");
                  d.Click(IDOK);
              }),
              IDOK);
    EXPECT_TRUE(Messages().isEmpty());
    // The stored numbers are inches: 358 and 217 from the typed lengths, and 10 from the untouched
    // 25, since 25 / 2.54 = 9.84.
    EXPECT_EQ(m_profile.Get("Default", "Width"), "358");
    EXPECT_EQ(m_profile.Get("Default", "Height"), "217");
    EXPECT_EQ(m_profile.Get("Default", "Gap"), "10");
    EXPECT_EQ(m_profile.Get("Option", "Top"), "10");
    // Never a new meaning for an older reader.
    EXPECT_EQ(m_profile.Get("Default", "UnitMode"), "1");
    // Reopening shows the stored values, so the typed 910 and 550 come back as 909 and 551 (217 ×
    // 2.54 = 551.18), now without ≒.
    RunOptions([&](CDialogDriver& d) {
        EXPECT_EQ(d.Text(O::IDC_OPT_WIDTH), "909");
        EXPECT_EQ(d.Text(O::IDC_OPT_HEIGHT), "551");
        EXPECT_TRUE(d.Text(O::IDC_OPT_MM_NOTE).startsWith("名刺 90.93 mm × 55.12 mm"));
        d.Click(IDCANCEL);
    });
}

TEST_F(LengthMode, OptionsSwitchTheFieldsBetweenTheUnits) {
    m_profile.Set("Default", "Width", "358");
    m_profile.Set("Default", "Height", "216");
    // Text that is not a number has no conversion. It has to survive the switches below unchanged.
    m_profile.Set("Default", "GapLR", "abc");
    const std::vector<bool> kInch = {true, false};
    const std::vector<bool> kCenti = {false, true};
    // Reads both boxes, inch first, to show that exactly one of them is on after each click.
    auto boxes = [](CDialogDriver& d) {
        return std::vector<bool>{d.Checked(O::IDC_OPT_INCH_MODE), d.Checked(O::IDC_OPT_CENTI_MODE)};
    };
    EXPECT_EQ(RunOptions([&](CDialogDriver& d) {
                  EXPECT_EQ(Sizes(d), QStringList({"358", "216", "10", "abc", "10", "10"}));
                  // The second click hits the box that is already on. It must neither turn it off
                  // nor convert the fields again, which would take 909 for inches.
                  for (int i = 0; i < 2; ++i) {
                      d.Click(O::IDC_OPT_CENTI_MODE);
                      EXPECT_EQ(boxes(d), kCenti);
                      EXPECT_EQ(Sizes(d), QStringList({"909", "549", "25", "abc", "25", "25"}));
                      EXPECT_EQ(Labels(d), QStringList({kCentiUnit, kCentiUnit, kCentiNote}));
                  }
                  // 1000 / 2.54 = 393.7, so the inch view below shows 394. The other fields return
                  // to 358, 216 and 10 with no drift from the rounding.
                  d.Type(O::IDC_OPT_TOP, "1000");
                  for (int i = 0; i < 2; ++i) {
                      d.Click(O::IDC_OPT_INCH_MODE);
                      EXPECT_EQ(boxes(d), kInch);
                      EXPECT_EQ(Sizes(d), QStringList({"358", "216", "10", "abc", "394", "10"}));
                      EXPECT_EQ(Labels(d), QStringList({kInchUnit, kInchUnit, kInchNote}));
                  }
                  // Back in centimetres the top is shown as 1001 (394 × 2.54 = 1000.76), which
                  // still stores 394. The 50 replaces the letters, since OK in this mode refuses
                  // text that is no number, and is stored as 20 (19.69).
                  d.Click(O::IDC_OPT_CENTI_MODE);
                  d.Type(O::IDC_OPT_GAP_LR, "50");
                  d.Click(IDOK);
              }),
              IDOK);
    EXPECT_TRUE(Messages().isEmpty());
    // OK stores the mode together with the lengths.
    EXPECT_EQ(m_profile.Get("Settings", "CentiMode"), "1");
    EXPECT_EQ(m_profile.Get("Option", "Top"), "394");
    EXPECT_EQ(m_profile.Get("Default", "GapLR"), "20");
    EXPECT_EQ(m_profile.Get("Default", "UnitMode"), "1");
    // Back to inches: remembered as 0.
    RunOptions([](CDialogDriver& d) {
        d.Click(O::IDC_OPT_INCH_MODE);
        d.Click(IDOK);
    });
    EXPECT_EQ(m_profile.Get("Settings", "CentiMode"), "0");
}

// The presets dialog opens from inside the options dialog, so one hook serves both and tells them
// apart by template id. The values passed between the two must stay in hundredths of an inch while
// the options fields show centimetres.
TEST_F(LengthMode, OptionsHandTheStoredUnitToThePresetsAndShowWhatTheySet) {
    Centi();
    m_profile.Set("Default", "Width", "300");
    m_profile.Set("Default", "Height", "200");
    CSheetValues given;
    CSheetValues taken;
    COptionsDlg dlg;
    CDialog::SetModalHook([&](CDialog& d) {
        CDialogDriver driver(d);
        if (d.GetTemplateId() == O::IDD) {
            // 300 × 2.54 = 762 on screen, while the presets must still be given 300.
            EXPECT_EQ(driver.Text(O::IDC_OPT_WIDTH), "762");
            // This click returns after the presets dialog has closed, so the other branch of the
            // hook has already filled the values compared below.
            driver.Click(O::IDC_OPT_SHEET_PRESETS);
            const CLengthUnit centi(true);
            EXPECT_EQ(
                Sizes(driver),
                QStringList({centi.ShownText(taken.strWidth), centi.ShownText(taken.strHeight),
                             centi.ShownText(taken.strGap), centi.ShownText(taken.strGapLR),
                             centi.ShownText(taken.strTop), centi.ShownText(taken.strLeft)}));
            // Makes sure the comparison above means something: the shown width is a converted
            // number, not the preset's stored text.
            EXPECT_NE(driver.Text(O::IDC_OPT_WIDTH), taken.strWidth);
            // 標準設定 is the standard card in either unit.
            driver.Click(O::IDC_OPT_STANDARD_SIZE);
            EXPECT_EQ(driver.Text(O::IDC_OPT_WIDTH), "909");
            EXPECT_EQ(driver.Text(O::IDC_OPT_HEIGHT), "549");
            driver.Click(IDCANCEL);
        } else if (d.GetTemplateId() == CSheetPresetDlg::IDD) {
            auto& presets = static_cast<CSheetPresetDlg&>(d);
            given = presets.m_values;
            driver.ClickItem(CSheetPresetDlg::IDC_PRESET_LIST, 1);
            driver.Click(IDOK);
            // Read after OK, when the dialog's values are those of the chosen entry.
            taken = presets.m_values;
        }
    });
    dlg.DoModal();
    CDialog::SetModalHook({});
    // These also prove that the presets branch ran at all; without it both sets of values would
    // still be empty.
    EXPECT_EQ(given.strWidth, "300");
    EXPECT_EQ(given.strHeight, "200");
    EXPECT_FALSE(taken.strWidth.isEmpty());
}

TEST_F(LengthMode, ModeIsRememberedAcrossARestart) {
    RunOptions([](CDialogDriver& d) {
        d.Click(O::IDC_OPT_CENTI_MODE);
        d.Click(IDOK);
    });
    // Looks at the raw bytes, because the section and the line ends are part of what has to reach
    // the file.
    EXPECT_TRUE(m_profile.ReadBytes().contains("[Settings]\r\nCentiMode=1\r\n"));
    // A new run reads it from the file.
    CProfileStore store(m_profile.Path());
    EXPECT_EQ(store.GetProfileInt("Settings", "CentiMode", 0), 1);
    RunOptions([](CDialogDriver& d) {
        EXPECT_TRUE(d.Checked(O::IDC_OPT_CENTI_MODE));
        EXPECT_EQ(d.Text(O::IDC_OPT_WIDTH), "909");
        d.Click(IDCANCEL);
    });
}

TEST_F(LengthMode, InchModeOptionsWriteWhatTheyDidBeforeAndNoSetting) {
    // The application's settings are read, but nothing is added to them unless the mode changes.
    EXPECT_EQ(RunOptions([](CDialogDriver& d) {
                  EXPECT_EQ(d.Text(O::IDC_OPT_MM_NOTE),
                            "名刺 90.93 mm × 54.86 mm  間隔 2.54 mm × 2.54 mm\n"
                            "開始位置 2.54 mm × 2.54 mm");
                  // In inch mode the text is stored as typed, trailing letters included, where
                  // centimetre mode refuses letters.
                  d.Type(O::IDC_OPT_TOP, "7abc");
                  // Return works as OK here.
                  d.Key(Qt::Key_Return);
              }),
              IDOK);
    QStringList lines;
    // Compares the whole file in order, with the blank lines dropped. An added [Settings] section,
    // a missing key or a moved one would all make the lists differ.
    for (const QString& str : QString::fromLatin1(m_profile.ReadBytes()).split("\r\n")) {
        if (!str.isEmpty())
            lines << str;
    }
    EXPECT_EQ(lines, QStringList({"[Option]", "CurTitle=Default", "Column=2", "Line=4", "Top=7abc",
                                  "Left=10", "[Default]", "MaxPage=1", "UnitMode=1", "Height=216",
                                  "Width=358", "Gap=10", "GapLR=10", "NoCutLine=0", "[PrintMode]",
                                  "bTransparent=0"}));
}

// Each row types one text into one field of a fresh dialog. Some texts are refused at the
// keystroke, which restores the value the field opened with, and OK then stores that. Others can
// be typed but are refused on OK, which leaves the dialog open and the profile as it was.
TEST_F(LengthMode, OptionsRefuseBadLengthsAndStoreNothing) {
    Centi();
    const struct {
        const char* pszCase;
        int nField;
        const char* pszTyped;
        const char* pszShown;     // after typing
        QStringList typing;       // messages while typing
        QStringList ok;           // messages on OK; none: stored
        const char* pszStoredKey; // and what OK stored there
        // Some numbers: full-width ９１０ is read as 910 and stored as 358. A left offset of 2100
        // gives 826.77, stored as 827, and counts as still on the sheet, while a width of 2200
        // gives 866 and does not. A sign alone may be typed, as a number could follow, but OK
        // refuses it.
        const char* pszStored;
    } kRows[] = {
        {"full-width digits", O::IDC_OPT_WIDTH, "９１０", "９１０", {}, {}, "Default/Width", "358"},
        {"letters", O::IDC_OPT_WIDTH, "9a", "909", {kInvalid}, {}, "Default/Width", "358"},
        {"negative gap", O::IDC_OPT_GAP, "-5", "25", {kInvalid}, {}, "Default/Gap", "10"},
        {"negative offset", O::IDC_OPT_LEFT, "-1", "25", {kInvalid}, {}, "Option/Left", "10"},
        {"a sign alone", O::IDC_OPT_TOP, "-", "-", {}, {kInvalid}, nullptr, nullptr},
        {"empty gap", O::IDC_OPT_GAP_LR, "", "", {}, {kInvalid}, nullptr, nullptr},
        {"empty width",
         O::IDC_OPT_WIDTH,
         "",
         "",
         {},
         {QStringLiteral("ちゃんと用紙の幅を指定してください。")},
         nullptr,
         nullptr},
        {"wider than A4", O::IDC_OPT_WIDTH, "2200", "2200", {}, {kA4}, nullptr, nullptr},
        {"as wide as A4", O::IDC_OPT_LEFT, "2100", "2100", {}, {}, "Option/Left", "827"},
        {"offset below A4", O::IDC_OPT_TOP, "30000", "30000", {}, {kA4}, nullptr, nullptr},
        {"too large to store",
         O::IDC_OPT_HEIGHT,
         "99999",
         "549",
         {kInvalid},
         {},
         "Default/Height",
         "216"},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.pszCase);
        // Empties the profile so that no row sees what an earlier one stored, then turns the mode
        // on again. The bytes kept for comparison therefore hold just the mode.
        m_profile.WriteBytes({});
        Centi();
        const QByteArray before = m_profile.ReadBytes();
        // Throws away the messages left from the row before.
        Messages();
        COptionsDlg dlg;
        const int nResult = RunModal(dlg, [&](CDialogDriver& d) {
            d.Type(row.nField, QString::fromUtf8(row.pszTyped));
            EXPECT_EQ(d.Text(row.nField), QString::fromUtf8(row.pszShown));
            EXPECT_EQ(Messages(), row.typing);
            d.Click(IDOK);
            EXPECT_EQ(Messages(), row.ok);
            // Still open means that OK was refused. The focus must then be in the faulty field,
            // and the dialog has to be cancelled for the run to end.
            if (d.IsOpen()) {
                EXPECT_EQ(dlg.GetSafeHwnd()->focusWidget(), dlg.GetDlgItem(row.nField));
                d.Click(IDCANCEL);
            }
        });
        if (row.pszStoredKey) {
            EXPECT_EQ(nResult, IDOK);
            // The part before the slash is the section, the rest the key.
            const QString strWhere = row.pszStoredKey;
            EXPECT_EQ(m_profile.Get(strWhere.section('/', 0, 0), strWhere.section('/', 1)),
                      row.pszStored);
        } else {
            EXPECT_EQ(nResult, IDCANCEL);
            // A refused dialog must leave the file byte for byte the same, so no other field was
            // stored ahead of the faulty one.
            EXPECT_EQ(m_profile.ReadBytes(), before);
        }
    }
}

// The item dialog is created modeless: it stays open while the test works on it and stores as the
// user types, so the fixture keeps the dialog and its driver as members.
class LengthModeItem : public LengthMode {
protected:
    void TearDown() override {
        // Closes a dialog the test left open before the base class clears up. A test that closes
        // it itself must reset the pointer, or this would click into a closed dialog.
        if (m_pDlg)
            m_pDriver->Click(IDCANCEL);
        LengthMode::TearDown();
    }
    // Opens the dialog on the profile as it stands, so any values must be set beforehand. The
    // driver refers to the dialog and is replaced together with it.
    CDialogDriver& Open() {
        m_view.SetItemDialogOpen(1);
        m_pDlg = new CItemInputDlg(&m_view);
        EXPECT_TRUE(m_pDlg->Create(&m_view));
        m_pDriver = std::make_unique<CDialogDriver>(*m_pDlg);
        return *m_pDriver;
    }
    CItemInputDlg* m_pDlg = nullptr;
    std::unique_ptr<CDialogDriver> m_pDriver;
};

TEST_F(LengthModeItem, PositionsShowAndStoreInCentimetres) {
    Centi();
    // The card of 91 × 55 mm typed in the options.
    m_profile.Set("Default", "Width", "358");
    m_profile.Set("Default", "Height", "217");
    m_profile.Set("Default", "氏名1xpos", "358");
    m_profile.Set("Default", "氏名1ypos", "x");
    CDialogDriver& d = Open();
    EXPECT_EQ(d.Text(I::IDC_ITEM_X), "909");
    // Not a number: shown as stored, as in inch mode.
    EXPECT_EQ(d.Text(I::IDC_ITEM_Y), "x");
    EXPECT_EQ(d.Text(I::IDC_ITEM_POSITION_NOTE),
              "左上を(0,0)として、1/100ｾﾝﾁ単位でどれだけ離すのかを正の数で指定してください。");
    // A position that is no number has no millimetres and gets a dash.
    EXPECT_EQ(d.Text(I::IDC_ITEM_MM_NOTE), "X 90.93 mm\nY -");
    // Full-width digits count as digits, and both notes get ≒ because 358 and 217 are shown as 909
    // and 551.
    d.Type(I::IDC_ITEM_X, "９１０");
    d.Type(I::IDC_ITEM_Y, "550");
    EXPECT_EQ(d.Text(I::IDC_ITEM_MM_NOTE), "X ≒90.93 mm\nY ≒55.12 mm");
    EXPECT_TRUE(Messages().isEmpty());
    // The text's keystroke stores the item, the positions converted.
    d.Type(I::IDC_ITEM_CONTENT, "山");
    EXPECT_EQ(m_profile.Get("Default", "氏名1xpos"), "358");
    EXPECT_EQ(m_profile.Get("Default", "氏名1ypos"), "217");
    EXPECT_EQ(m_profile.Get("Default", "氏名1"), "山");
}

TEST_F(LengthModeItem, PositionsReachTheEdgeOfACardOfAnySize) {
    Centi();
    // Far past the inch template's 358 × 220.
    m_profile.Set("Default", "Width", "1000");
    m_profile.Set("Default", "Height", "600");
    CDialogDriver& d = Open();
    // Exactly the edge: 2540 / 2.54 = 1000 and 1524 / 2.54 = 600. The limit is checked on the
    // rounded inches, not on the typed number.
    d.Type(I::IDC_ITEM_X, "2540");
    d.Type(I::IDC_ITEM_Y, "1524");
    EXPECT_TRUE(Messages().isEmpty());
    d.Click(I::IDC_ITEM_UPDATE_VIEW);
    EXPECT_EQ(m_profile.Get("Default", "氏名1xpos"), "1000");
    EXPECT_EQ(m_profile.Get("Default", "氏名1ypos"), "600");
    // One more hundredth of a centimetre rounds to the same edge; the next unit past it does not.
    d.Type(I::IDC_ITEM_X, "2541");
    EXPECT_TRUE(Messages().isEmpty());
    d.Type(I::IDC_ITEM_X, "2543");
    EXPECT_EQ(m_capture.BeepedTexts(), QStringList{kInvalid});
    Messages();
    EXPECT_EQ(d.Text(I::IDC_ITEM_X), "254"); // the last one taken while typing
}

TEST_F(LengthModeItem, BadPositionsBeepAndKeepTheStoredOne) {
    Centi();
    m_profile.Set("Default", "氏名1xpos", "100");
    const struct {
        const char* pszTyped;
        const char* pszShown;
        bool bRefused;
        const char* pszStored; // after ﾋﾞｭｰ更新
        bool bRefusedOnUpdate;
    } kRows[] = {
        {"a", "254", true, "100", false}, {"-5", "254", true, "100", false},
        {"", "", false, "100", true},     {"-", "-", false, "100", true},
        {"９", "９", false, "4", false},  {"910", "910", false, "358", false},
        {"920", "91", true, "36", false},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.pszTyped);
        // Set again for each row, since the rows before may have stored another position.
        m_profile.Set("Default", "氏名1xpos", "100");
        CDialogDriver& d = Open();
        d.Type(I::IDC_ITEM_X, QString::fromUtf8(row.pszTyped));
        EXPECT_EQ(d.Text(I::IDC_ITEM_X), QString::fromUtf8(row.pszShown));
        EXPECT_EQ(m_capture.BeepedTexts().size(), row.bRefused ? 1 : 0);
        Messages();
        d.Click(I::IDC_ITEM_UPDATE_VIEW);
        EXPECT_EQ(m_capture.BeepedTexts(),
                  row.bRefusedOnUpdate ? QStringList{kInvalid} : QStringList());
        Messages();
        EXPECT_EQ(m_profile.Get("Default", "氏名1xpos"), row.pszStored);
        // The text's keystrokes store the rest of the item meanwhile.
        d.Type(I::IDC_ITEM_CONTENT, "A");
        EXPECT_EQ(m_profile.Get("Default", "氏名1"), "A");
        EXPECT_EQ(m_profile.Get("Default", "氏名1xpos"), row.pszStored);
        d.Click(IDCANCEL);
        // The dialog is closed already, so the fixture must not cancel it again.
        m_pDlg = nullptr;
    }
}

TEST_F(LengthModeItem, InchModeKeepsTheTemplatesBounds) {
    // The wide card is the point: 359 would fit on it, yet inch mode refuses it because the limit
    // there does not follow the card.
    m_profile.Set("Default", "Width", "1000");
    CDialogDriver& d = Open();
    // Millimetres in inch mode too.
    EXPECT_EQ(d.Text(I::IDC_ITEM_MM_NOTE), "X 0.00 mm\nY 0.00 mm");
    d.Type(I::IDC_ITEM_Y, "100");
    EXPECT_EQ(d.Text(I::IDC_ITEM_MM_NOTE), "X 0.00 mm\nY 25.40 mm");
    d.Type(I::IDC_ITEM_X, "359");
    EXPECT_EQ(m_capture.BeepedTexts(), QStringList{kInvalid});
    // Unlike centimetre mode, the field does not return to the last number taken, which was 35.
    EXPECT_EQ(d.Text(I::IDC_ITEM_X), "10");
}

TEST_F(LengthMode, DecorationLineInCentimetres) {
    Centi();
    m_profile.Set("Default", "Line1sx", "100");
    m_profile.Set("Default", "Line1Width", "1");
    // The same order as the typed texts in the rows and as the keys read back below.
    const int kFields[] = {L::IDC_LINE_START_X, L::IDC_LINE_START_Y, L::IDC_LINE_END_X,
                           L::IDC_LINE_END_Y, L::IDC_LINE_WIDTH};
    // The second row rounds both ways: 540 gives 212.6, so 213; 1 gives 0.39, so 0; 2 gives 0.79,
    // so 1. In the last row 912 gives 359.06, one past the card's 358.
    const struct {
        const char* pszCase;
        QStringList typed;
        QString strMessage; // empty: stored
        QStringList stored;
    } kRows[] = {
        {"the card's corners", {"0", "549", "909", "０", "3"}, {}, {"0", "216", "358", "0", "1"}},
        {"rounded", {"910", "540", "1", "2", "10"}, {}, {"358", "213", "0", "1", "4"}},
        {"letters", {"1a", "0", "0", "0", "1"}, kInvalid, {}},
        {"empty width", {"1", "0", "0", "0", ""}, kInvalid, {}},
        {"negative", {"1", "-3", "0", "0", "1"}, kInvalid, {}},
        {"past the card",
         {"912", "0", "0", "0", "1"},
         QStringLiteral(
             "装飾線が名刺からはみ出します。座標を名刺の中(幅 909、高さ 549)に収めてください。"),
         {}},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.pszCase);
        // Taken anew for each row, because the rows share one profile and the stored ones change
        // it.
        const QByteArray before = m_profile.ReadBytes();
        CDecoLineDlg dlg(&m_view);
        dlg.m_nLine = 1;
        const int nResult = RunModal(dlg, [&](CDialogDriver& d) {
            EXPECT_EQ(d.Text(L::IDC_LINE_UNIT_NOTE), "線の幅は1/100ｾﾝﾁ単位で指定してくださいね。");
            for (size_t i = 0; i < std::size(kFields); ++i)
                d.Type(kFields[i], row.typed[qsizetype(i)]);
            // Both buttons check the fields, so a bad value is reported twice. The exact list of
            // messages below also shows that typing it reported nothing.
            d.Click(L::IDC_LINE_UPDATE_VIEW);
            d.Click(IDOK);
            if (d.IsOpen())
                d.Click(IDCANCEL);
        });
        if (row.strMessage.isEmpty()) {
            EXPECT_EQ(nResult, IDOK);
            EXPECT_TRUE(Messages().isEmpty());
            QStringList stored;
            // A missing key becomes a dash, so that it cannot pass for a stored value.
            for (const char* psz : {"sx", "sy", "ex", "ey", "Width"})
                stored << m_profile.Get("Default", QStringLiteral("Line1") + psz).value_or("-");
            EXPECT_EQ(stored, row.stored);
        } else {
            EXPECT_EQ(nResult, IDCANCEL);
            // Once for 画面更新, once for OK.
            EXPECT_EQ(Messages(), QStringList({row.strMessage, row.strMessage}));
            EXPECT_EQ(m_profile.ReadBytes(), before);
        }
    }
}

TEST_F(LengthMode, DecorationLineShowsItsMillimetres) {
    Centi();
    m_profile.Set("Default", "Line2ex", "358");
    CDecoLineDlg dlg(&m_view);
    dlg.m_nLine = 2;
    RunModal(dlg, [&](CDialogDriver& d) {
        EXPECT_EQ(d.Text(L::IDC_LINE_END_X), "909");
        // The width of 1 is 2.54 and is shown as 3, but its millimetres come from the stored 1:
        // 0.25, not 0.30.
        EXPECT_EQ(d.Text(L::IDC_LINE_WIDTH), "3");
        EXPECT_EQ(d.Text(L::IDC_LINE_MM_NOTE),
                  "開始 0.00 mm, 0.00 mm\n終了 90.93 mm, 0.00 mm\n線の幅 0.25 mm");
        // Typing 910 keeps the stored 358 and so the same millimetres. The explanation of ≒
        // appears in the note together with the first rounded value.
        d.Type(L::IDC_LINE_END_X, "910");
        EXPECT_EQ(d.Text(L::IDC_LINE_MM_NOTE),
                  "開始 0.00 mm, 0.00 mm\n終了 ≒90.93 mm, 0.00 mm\n線の幅 0.25 mm"
                  "(≒ は1/100ｲﾝﾁに丸めて保存)");
        d.Click(IDCANCEL);
    });
}

TEST_F(LengthMode, PictureBoxInCentimetres) {
    Centi();
    const QString strPath = m_profile.Dir() + "/logo.png";
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A picture twice as wide as it is high, so a lost shape would show in the size.
    file.write(RedPng(200, 100));
    // Closed before the dialog chooses it, so that all its bytes are on disk.
    file.close();
    // Answers in place of the file picker. The function refers to the local path, so the hook has
    // to be cleared before this test ends.
    P::SetFileHook([&] { return std::optional<QString>(strPath); });
    const int nX = P::ControlId(1, P::IDC_X);
    const int nY = P::ControlId(1, P::IDC_Y);
    const int nW = P::ControlId(1, P::IDC_WIDTH);
    const int nH = P::ControlId(1, P::IDC_HEIGHT);
    CPictureDlg dlg(&m_view);
    EXPECT_EQ(RunModal(dlg,
                       [&](CDialogDriver& d) {
                           EXPECT_EQ(d.Text(P::IDC_PICTURE_UNIT_NOTE),
                                     "位置と大きさは名刺の左上を(0,0)とした1/100ｾﾝﾁ単位です。");
                           d.Click(P::ControlId(1, P::IDC_CHOOSE));
                           // A third of the card, its shape kept: 119 × 60 stored.
                           EXPECT_EQ(d.Text(nW), "302");
                           EXPECT_EQ(d.Text(nH), "152");
                           // 1000 becomes 394, already past the card's 358 without the picture's
                           // own width.
                           d.Type(nX, "1000");
                           d.Click(IDOK);
                           EXPECT_EQ(Messages(),
                                     QStringList{"画像1が名刺からはみ出します。位置と大きさを名刺の"
                                                 "中(幅 909、高さ 549)に収めてください。"});
                           d.Type(nX, "abc");
                           d.Click(IDOK);
                           EXPECT_EQ(Messages(),
                                     QStringList{"画像1の幅と高さは1以上にしてください。"});
                           // 100 / 2.54 = 39.37 is stored as 39, which is 9.91 mm; 55 / 2.54 =
                           // 21.65 as 22, which is 5.59 mm.
                           d.Type(nX, "１００");
                           d.Type(nY, "55");
                           EXPECT_EQ(d.Text(P::ControlId(1, P::IDC_X_MM)), "≒9.91 mm");
                           EXPECT_EQ(d.Text(P::ControlId(1, P::IDC_Y_MM)), "≒5.59 mm");
                           EXPECT_TRUE(d.Text(P::IDC_PICTURE_UNIT_NOTE)
                                           .endsWith("です。\n(≒ は1/100ｲﾝﾁに丸めて保存)"));
                           d.Click(IDOK);
                       }),
              IDOK);
    P::SetFileHook({});
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(m_profile.Get("Default", "Picture1xpos"), "39");
    EXPECT_EQ(m_profile.Get("Default", "Picture1ypos"), "22");
    // The size was never typed, and its shown form converts back to the same 119 × 60.
    EXPECT_EQ(m_profile.Get("Default", "Picture1Width"), "119");
    EXPECT_EQ(m_profile.Get("Default", "Picture1Height"), "60");
}

TEST_F(LengthMode, QrCodeInCentimetres) {
    Centi();
    m_profile.Set("Default", "氏名1", "山田 太郎");
    CQrCodeDlg dlg;
    EXPECT_EQ(RunModal(dlg,
                       [&](CDialogDriver& d) {
                           EXPECT_EQ(d.Text(Q::IDC_QR_UNIT), "位置と大きさ(1/100ｾﾝﾁ単位)");
                           // The side stored as 80 when the profile has none: 80 × 2.54 = 203.2.
                           EXPECT_EQ(d.Text(Q::IDC_QR_SIZE), "203");
                           d.ClickItem(Q::IDC_QR_FORM, 1);
                           // 660 becomes 260, which is shown as 660 again, so it gets no ≒. 280
                           // becomes 110, which is shown as 279, so it does. The side of 229
                           // becomes 90 and is shown as 229.
                           d.Type(Q::IDC_QR_X, "660");
                           d.Type(Q::IDC_QR_Y, "２８０");
                           d.Type(Q::IDC_QR_SIZE, "229");
                           EXPECT_EQ(d.Text(Q::IDC_QR_MM),
                                     "左から 66.04 mm、上から ≒27.94 mm、一辺 22.86 mm");
                           // The module's size follows the stored side: 90 hundredths.
                           EXPECT_EQ(d.Text(Q::IDC_QR_MODULE),
                                     "１モジュール 0.51 mm(45×45 モジュール、余白込み)");
                           // 700 becomes 276, and 276 + 90 = 366 exceeds the card's 358. With 660
                           // the sum is 260 + 90 = 350, which fits. The message gives the limits
                           // in the unit on screen.
                           d.Type(Q::IDC_QR_X, "700");
                           d.Click(IDOK);
                           EXPECT_EQ(Messages(),
                                     QStringList{"QRコードが名刺に収まりません。\n左から + 一辺は "
                                                 "909 以下、上から + 一辺は 549 以下にしてください"
                                                 "(1/100ｾﾝﾁ単位)。"});
                           d.Type(Q::IDC_QR_X, "x");
                           d.Click(IDOK);
                           EXPECT_EQ(Messages(), QStringList{kInvalid});
                           d.Type(Q::IDC_QR_X, "660");
                           d.Click(IDOK);
                       }),
              IDOK);
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(m_profile.Get("Default", "QRxpos"), "260");
    EXPECT_EQ(m_profile.Get("Default", "QRypos"), "110");
    EXPECT_EQ(m_profile.Get("Default", "QRSize"), "90");
}

} // namespace
