// The card stock presets: the values each shows and sets, edited margins, refusals, and the way
// through the options dialog to the profile.
#include "DialogDriver.h"

#include "TempProfile.h"
#include "dialogs/OptionsDlg.h"
#include "dialogs/SheetPresetDlg.h"
#include "settings/ProfileStore.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

using P = CSheetPresetDlg;

// The value labels in the order a table row lists them.
const int kLabels[] = {P::IDC_PRESET_WIDTH,      P::IDC_PRESET_HEIGHT,   P::IDC_PRESET_GAP,
                       P::IDC_PRESET_GAP_LR,     P::IDC_PRESET_COLUMNS,  P::IDC_PRESET_LINES,
                       P::IDC_PRESET_LEFT_VALUE, P::IDC_PRESET_TOP_VALUE};

// The names as the preset file spells them, in the order of the list; the tests choose presets by
// these positions, 0 to 2.
const QString kA4Centred = QStringLiteral("A4 2×5 91×55mm 中央配置");
const QString kA4Margins = QStringLiteral("A4 2×5 91×55mm 余白指定");
const QString kLetter = QStringLiteral("Letter 2×5 3.5×2in");

// Reads the labels in the order of kLabels, where left comes before top. Values below gives top
// before left, so the two lists of a table row do not line up at the end.
QStringList Labels(CDialogDriver& d) {
    QStringList texts;
    for (int nID : kLabels)
        texts << d.Text(nID);
    return texts;
}

// columns, lines, width, height, gap, gap LR, top, left
QStringList Values(const CSheetValues& v) {
    return {v.strColumns, v.strLines, v.strWidth, v.strHeight,
            v.strGap,     v.strGapLR, v.strTop,   v.strLeft};
}

// Eight different values put in before a run, so a field that was swapped or left alone shows up
// in the comparison. The tests of refusal and cancel expect them back unchanged.
CSheetValues SomeValues() {
    return {"3", "4", "300", "200", "7", "8", "12", "13"};
}

// A control that does not exist also counts as disabled, so only an expected true proves that it
// is there.
bool Enabled(CDialog& dlg, int nID) {
    return dlg.GetDlgItem(nID) && dlg.GetDlgItem(nID)->isEnabled();
}

// The capture lives as long as the test, so tests that loop over a table clear its records at each
// row; otherwise the messages of earlier rows would be counted again.
class SheetPresetDialog : public ::testing::Test {
protected:
    QStringList Messages() const { return m_capture.BeepedTexts(); }

    CTempProfile m_profile;
    CMessageCapture m_capture;
};

TEST_F(SheetPresetDialog, PresetFileHoldsTheLayoutsByGeometry) {
    const std::vector<CSheetPreset> presets = LoadSheetPresets();
    // ASSERT, because the lines below index the three presets.
    ASSERT_EQ(presets.size(), 3u);
    EXPECT_EQ(presets[0].strName, kA4Centred);
    EXPECT_EQ(presets[1].strName, kA4Margins);
    EXPECT_EQ(presets[2].strName, kLetter);
    for (const CSheetPreset& p : presets) {
        SCOPED_TRACE(p.strName.toStdString());
        EXPECT_EQ(p.nColumns, 2);
        EXPECT_EQ(p.nLines, 5);
        EXPECT_EQ(p.dGap, 0);
        EXPECT_EQ(p.dGapLR, 0);
        // Centred: the margins left over on both sides are equal.
        EXPECT_DOUBLE_EQ(p.dPaperWidth - 2 * p.dCardWidth, 2 * p.dLeft) << "letter stock too";
    }
    EXPECT_FALSE(presets[0].bInch);
    // Sizes are in the preset's own unit. For A4, 297 - 5 × 55 = 22, twice the top margin of 11;
    // across, 210 - 2 × 91 = 28, twice 14.
    EXPECT_DOUBLE_EQ(presets[0].dPaperHeight - 5 * presets[0].dCardHeight, 2 * presets[0].dTop);
    EXPECT_FALSE(presets[0].bMarginsEditable);
    EXPECT_TRUE(presets[1].bMarginsEditable);
    EXPECT_TRUE(presets[2].bInch);
    // Inches, as bInch says: 11 - 5 × 2 = 1, half of it above the cards.
    EXPECT_DOUBLE_EQ(presets[2].dTop, 0.5);
}

TEST_F(SheetPresetDialog, EachPresetShowsTheValuesItSets) {
    // A label shows the preset's value, the hundredths of an inch that are set, and what these are
    // in mm. 91 mm is 358.27, so 358, which is 90.93 mm. For the margins the mm leave out a shift
    // of 5: 14 mm is 55.12, so 55 (13.97 mm), and 50 is set; 11 mm is 43.31, so 43 (10.92 mm), and
    // 48 is set. In inches, 0.75 is 75, less 5.
    const struct {
        int nIndex;
        QStringList labels;
        QStringList values; // columns, lines, width, height, gap, gap LR, top, left
        bool bEditable;
        QString strUnit;
    } kRows[] = {
        {0,
         {"幅 91mm → 358 (90.93mm)", "高さ 55mm → 217 (55.12mm)", "間隔 上下 0mm → 0 (0.00mm)",
          "間隔 左右 0mm → 0 (0.00mm)", "横に 2枚", "縦に 5枚", "左から 14mm → 50 (13.97mm)",
          "上から 11mm → 48 (10.92mm)"},
         {"2", "5", "358", "217", "0", "0", "48", "50"},
         false,
         "mm"},
        {1,
         {"幅 91mm → 358 (90.93mm)", "高さ 55mm → 217 (55.12mm)", "間隔 上下 0mm → 0 (0.00mm)",
          "間隔 左右 0mm → 0 (0.00mm)", "横に 2枚", "縦に 5枚", "左から 14mm → 50 (13.97mm)",
          "上から 11mm → 48 (10.92mm)"},
         {"2", "5", "358", "217", "0", "0", "48", "50"},
         true,
         "mm"},
        {2,
         {"幅 3.5in → 350 (88.90mm)", "高さ 2in → 200 (50.80mm)", "間隔 上下 0in → 0 (0.00mm)",
          "間隔 左右 0in → 0 (0.00mm)", "横に 2枚", "縦に 5枚", "左から 0.75in → 70 (19.05mm)",
          "上から 0.5in → 55 (12.70mm)"},
         {"2", "5", "350", "200", "0", "0", "55", "70"},
         false,
         "in"},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.nIndex);
        m_capture.m_records.clear();
        CSheetPresetDlg dlg;
        // Filled beforehand, so the comparison after OK shows that the preset replaced all eight
        // values.
        dlg.m_values = SomeValues();
        EXPECT_EQ(RunModal(dlg,
                           [&](CDialogDriver& d) {
                               EXPECT_EQ(d.Items(P::IDC_PRESET_LIST),
                                         QStringList({kA4Centred, kA4Margins, kLetter}));
                               // The dialog does not look for a preset matching the values it was
                               // given; it opens with none chosen.
                               EXPECT_EQ(d.CurSel(P::IDC_PRESET_LIST), -1);
                               d.ClickItem(P::IDC_PRESET_LIST, row.nIndex);
                               EXPECT_EQ(Labels(d), row.labels);
                               EXPECT_EQ(Enabled(dlg, P::IDC_PRESET_LEFT), row.bEditable);
                               EXPECT_EQ(Enabled(dlg, P::IDC_PRESET_TOP), row.bEditable);
                               EXPECT_EQ(d.Text(P::IDC_PRESET_LEFT_UNIT), row.strUnit);
                               // No printer margins were given, so the note about them stays
                               // blank.
                               EXPECT_EQ(d.Text(P::IDC_PRESET_PRINTER_MARGINS), "");
                               d.Click(IDOK);
                           }),
                  IDOK);
        // Read after the dialog has closed: OK is what moves the preset into m_values.
        EXPECT_EQ(Values(dlg.m_values), row.values);
        EXPECT_TRUE(Messages().isEmpty());
    }
}

TEST_F(SheetPresetDialog, ALayoutForAnotherPaperIsTakenWithAWarning) {
    // The sizes are compared in mm, and Letter's 8.5 × 11 in are 215.9 × 279.4. Differences of 0.1
    // and 0.2 mm pass without a message, and so does a default QSizeF, which holds no valid size.
    const struct {
        int nIndex;
        QSizeF paperMM;
        QStringList messages;
    } kRows[] = {
        {0,
         QSizeF(215.9, 279.4),
         {"この並べ方の用紙は 210 × 297 mm、\nﾌﾟﾘﾝﾀの用紙は 215.9 × 279.4 mm です。\n"
          "印刷する前に ﾌｧｲﾙ > ﾌﾟﾘﾝﾀの設定 で用紙を合わせてください。"}},
        {2,
         QSizeF(210, 297),
         {"この並べ方の用紙は 215.9 × 279.4 mm、\nﾌﾟﾘﾝﾀの用紙は 210 × 297 mm です。\n"
          "印刷する前に ﾌｧｲﾙ > ﾌﾟﾘﾝﾀの設定 で用紙を合わせてください。"}},
        // Within a millimetre, as Qt's sizes of the same paper differ.
        {0, QSizeF(209.9, 297.2), {}},
        {2, QSizeF(215.9, 279.4), {}},
        {0, QSizeF(), {}},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.nIndex);
        m_capture.m_records.clear();
        CSheetPresetDlg dlg;
        dlg.m_values = SomeValues();
        dlg.m_paperMM = row.paperMM;
        // IDOK even in the rows with a message: another paper is a warning, not a refusal, and one
        // click on OK is enough.
        EXPECT_EQ(RunModal(dlg,
                           [&](CDialogDriver& d) {
                               d.ClickItem(P::IDC_PRESET_LIST, row.nIndex);
                               d.Click(IDOK);
                           }),
                  IDOK);
        EXPECT_EQ(Messages(), row.messages);
        // The layout is set all the same.
        EXPECT_EQ(dlg.m_values.strLines, "5");
    }
}

TEST_F(SheetPresetDialog, EditedMarginsShowAtOnceAndAreSet) {
    CSheetPresetDlg dlg;
    RunModal(dlg, [&](CDialogDriver& d) {
        // Until a preset is chosen, the width's label holds the prompt instead of a value.
        EXPECT_EQ(d.Text(P::IDC_PRESET_WIDTH), "用紙を選ぶと値が出ます");
        d.ClickItem(P::IDC_PRESET_LIST, 1);
        // Choosing the preset fills the fields with its own margins, which the user can then edit.
        EXPECT_EQ(d.Text(P::IDC_PRESET_LEFT), "14");
        EXPECT_EQ(d.Text(P::IDC_PRESET_TOP), "11");
        // 20 mm is 78.74, so 79, which is 20.07 mm; less 5, the offset is 74.
        d.Type(P::IDC_PRESET_LEFT, "20");
        EXPECT_EQ(d.Text(P::IDC_PRESET_LEFT_VALUE), "左から 20mm → 74 (20.07mm)");
        // Text that is no number yet turns the label into a dash without a message, since the user
        // may still be typing.
        d.Type(P::IDC_PRESET_TOP, "x");
        EXPECT_EQ(d.Text(P::IDC_PRESET_TOP_VALUE), "上から ―");
        // Spaces before the number are allowed. 5.5 mm is 21.65, so 22, which is 5.59 mm; plus 5,
        // the offset is 27.
        d.Type(P::IDC_PRESET_TOP, " 5.5");
        EXPECT_EQ(d.Text(P::IDC_PRESET_TOP_VALUE), "上から 5.5mm → 27 (5.59mm)");
        d.Click(IDOK);
    });
    EXPECT_EQ(Values(dlg.m_values), QStringList({"2", "5", "358", "217", "0", "0", "27", "74"}));
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(SheetPresetDialog, BadMarginsAreRefusedAndTheDialogStaysOpen) {
    const QString kNoMargin = QStringLiteral("余白を入力してください。");
    const QString kBadMargin = QStringLiteral("余白には0以上の数を入力してください。");
    // The largest left margin is 210 - 2 × 91 = 28 mm, so 28.01 is just too much; the largest top
    // margin is 297 - 5 × 55 = 22 mm. An empty field has its own message, and "1e1" is refused
    // although it could be read as ten.
    const struct {
        int nField;
        QString strTyped;
        QString strMessage;
    } kRows[] = {
        {P::IDC_PRESET_LEFT, "", kNoMargin},
        {P::IDC_PRESET_LEFT, "abc", kBadMargin},
        {P::IDC_PRESET_LEFT, "-1", kBadMargin},
        {P::IDC_PRESET_LEFT, "1e1", kBadMargin},
        {P::IDC_PRESET_LEFT, "100",
         QStringLiteral("名刺が用紙の幅に収まりません。左の余白を小さくしてください。")},
        {P::IDC_PRESET_LEFT, "28.01",
         QStringLiteral("名刺が用紙の幅に収まりません。左の余白を小さくしてください。")},
        {P::IDC_PRESET_TOP, "", kNoMargin},
        {P::IDC_PRESET_TOP, "abc", kBadMargin},
        {P::IDC_PRESET_TOP, "-1", kBadMargin},
        {P::IDC_PRESET_TOP, "100",
         QStringLiteral("名刺が用紙の高さに収まりません。上の余白を小さくしてください。")},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.strTyped.toStdString() + " in " + std::to_string(row.nField));
        m_capture.m_records.clear();
        CSheetPresetDlg dlg;
        dlg.m_values = SomeValues();
        EXPECT_EQ(RunModal(dlg,
                           [&](CDialogDriver& d) {
                               d.ClickItem(P::IDC_PRESET_LIST, 1);
                               d.Type(row.nField, row.strTyped);
                               d.Click(IDOK);
                               EXPECT_TRUE(d.IsOpen());
                               // The refused field gets the focus, so the user can correct it at
                               // once.
                               EXPECT_EQ(dlg.GetSafeHwnd()->focusWidget(),
                                         dlg.GetDlgItem(row.nField));
                               // A refused OK must not have set some of the values already.
                               EXPECT_EQ(Values(dlg.m_values), Values(SomeValues()));
                               // Fixed, it goes through.
                               d.Type(row.nField, "0");
                               d.Click(IDOK);
                           }),
                  IDOK);
        // One message in all: the second OK, with a margin of 0, adds none.
        EXPECT_EQ(Messages(), QStringList({row.strMessage}));
    }
}

TEST_F(SheetPresetDialog, MarginsThatJustFitAreTaken) {
    CSheetPresetDlg dlg;
    RunModal(dlg, [&](CDialogDriver& d) {
        d.ClickItem(P::IDC_PRESET_LIST, 1);
        // Exactly the room left on A4, 28 mm across and 22 mm down: the limits themselves are
        // allowed.
        d.Type(P::IDC_PRESET_LEFT, "28");
        d.Type(P::IDC_PRESET_TOP, "22");
        d.Click(IDOK);
    });
    EXPECT_TRUE(Messages().isEmpty());
    // 28 mm: 110.24 -> 110, less 5; 22 mm: 86.61 -> 87, plus 5.
    EXPECT_EQ(dlg.m_values.strLeft, "105");
    EXPECT_EQ(dlg.m_values.strTop, "92");
}

TEST_F(SheetPresetDialog, OkWithoutAChoiceOrCancelSetsNothing) {
    CSheetPresetDlg dlg;
    dlg.m_values = SomeValues();
    EXPECT_EQ(RunModal(dlg,
                       [&](CDialogDriver& d) {
                           // Refused, as there is no layout to set yet; the values given
                           // beforehand do not count as a choice.
                           d.Click(IDOK);
                           EXPECT_TRUE(d.IsOpen());
                           // The choice fills the labels, but cancel must keep it out of m_values.
                           d.ClickItem(P::IDC_PRESET_LIST, 0);
                           d.Click(IDCANCEL);
                       }),
              IDCANCEL);
    EXPECT_EQ(Messages(), QStringList({"用紙を選択してください。"}));
    EXPECT_EQ(Values(dlg.m_values), Values(SomeValues()));
}

TEST_F(SheetPresetDialog, PrinterMarginsAreLeftOutOfTheOffsets) {
    CSheetPresetDlg dlg;
    // In the order left, top, right, bottom. The offsets count from the edge of the printable
    // area, so 14 - 3 = 11 mm and 11 - 4.2 = 6.8 mm remain to be converted.
    dlg.m_marginsMM = QMarginsF(3, 4.2, 3, 4.2);
    RunModal(dlg, [&](CDialogDriver& d) {
        EXPECT_EQ(d.Text(P::IDC_PRESET_PRINTER_MARGINS),
                  "ﾌﾟﾘﾝﾀの余白 左 3mm 上 4.2mm を差し引きます");
        d.ClickItem(P::IDC_PRESET_LIST, 0);
        // 11 mm: 43.31 -> 43, less 5; 6.8 mm: 26.77 -> 27, plus 5. The card lands 13.92 mm
        // and 11.06 mm from the paper's edges.
        EXPECT_EQ(d.Text(P::IDC_PRESET_LEFT_VALUE), "左から 14mm → 38 (13.92mm)");
        EXPECT_EQ(d.Text(P::IDC_PRESET_TOP_VALUE), "上から 11mm → 32 (11.06mm)");
        d.ClickItem(P::IDC_PRESET_LIST, 1);
        // 2 mm is less than the printer's own 3 mm, which would leave a negative distance; OK
        // refuses it and keeps the dialog open.
        d.Type(P::IDC_PRESET_LEFT, "2");
        d.Click(IDOK);
        EXPECT_TRUE(d.IsOpen());
        // Going back to the fixed preset drops the typed 2, so the same dialog can now be
        // confirmed.
        d.ClickItem(P::IDC_PRESET_LIST, 0);
        d.Click(IDOK);
    });
    EXPECT_EQ(Messages(), QStringList({"余白がﾌﾟﾘﾝﾀの印刷できない範囲より狭くなっています。"}));
    EXPECT_EQ(dlg.m_values.strLeft, "38");
    EXPECT_EQ(dlg.m_values.strTop, "32");
}

TEST_F(SheetPresetDialog, DecimalTextIsReadStrictly) {
    // Full-width digits, points, signs and spaces count as their ASCII forms, and so does the
    // minus sign U+2212. The long vowel mark ー is not a minus. Exponents, commas, inf and nan are
    // refused, though some number parsers take them.
    const struct {
        const char* pszText;
        bool bOk;
        double d;
    } kRows[] = {{"14", true, 14},
                 {" 1.5 ", true, 1.5},
                 {"-2", true, -2},
                 {"+3", true, 3},
                 {".5", true, 0.5},
                 {"2.", true, 2},
                 {"", false, 0},
                 {"abc", false, 0},
                 {"1,5", false, 0},
                 {"1e2", false, 0},
                 {"--1", false, 0},
                 {"1.2.3", false, 0},
                 {"inf", false, 0},
                 {"nan", false, 0},
                 {"- 1", false, 0},
                 {".", false, 0},
                 // As an input method types them.
                 {"１．５", true, 1.5},
                 {"－２", true, -2},
                 {"＋３", true, 3},
                 {"　１４　", true, 14},
                 {"−1", true, -1},
                 {"．５", true, 0.5},
                 {"１，５", false, 0},
                 {"ー1", false, 0},
                 {"１．２．３", false, 0},
                 {"１ｅ２", false, 0}};
    for (const auto& row : kRows) {
        // A start value that no row expects, so a parser that reports success without writing the
        // number is caught. After a failure the test makes no claim about d.
        double d = -99;
        EXPECT_EQ(ParseDecimal(row.pszText, &d), row.bOk) << row.pszText;
        if (row.bOk) {
            EXPECT_DOUBLE_EQ(d, row.d) << row.pszText;
        }
    }
}

TEST_F(SheetPresetDialog, ThroughTheOptionsDialogToTheProfile) {
    int nPresetRuns = 0;
    // One hook serves both dialogs. The click on the presets button opens the second dialog from
    // inside the first one's run, so the hook is entered again before that click returns; the
    // template id tells which dialog it has.
    CDialog::SetModalHook([&](CDialog& dlg) {
        CDialogDriver d(dlg);
        if (dlg.GetTemplateId() == COptionsDlg::IDD) {
            d.Click(COptionsDlg::IDC_OPT_SHEET_PRESETS);
            // By now the presets dialog has closed with OK, and its values stand in the options
            // fields. They reach the profile only with the OK of the options dialog.
            EXPECT_EQ(d.Text(COptionsDlg::IDC_OPT_WIDTH), "358");
            EXPECT_EQ(d.Text(COptionsDlg::IDC_OPT_HEIGHT), "217");
            EXPECT_EQ(d.Text(COptionsDlg::IDC_OPT_LINES), "5");
            d.Click(IDOK);
        } else if (dlg.GetTemplateId() == CSheetPresetDlg::IDD) {
            ++nPresetRuns;
            d.ClickItem(P::IDC_PRESET_LIST, 0);
            d.Click(IDOK);
        }
    });
    COptionsDlg options;
    const int nResult = options.DoModal();
    // Cleared before the test ends, as the hook holds a reference to nPresetRuns.
    CDialog::SetModalHook({});
    EXPECT_EQ(nResult, IDOK);
    // Makes sure that the inner branch ran, and only once; its checks would otherwise be skipped
    // unnoticed.
    EXPECT_EQ(nPresetRuns, 1);
    CProfileStore& profile = GetAppProfile();
    // The values go to two sections: the card's size and the gaps to Default, the grid and the
    // offsets to Option.
    const struct {
        const char* pszSection;
        const char* pszKey;
        const char* pszValue;
    } kStored[] = {
        {"Default", "Width", "358"}, {"Default", "Height", "217"}, {"Default", "Gap", "0"},
        {"Default", "GapLR", "0"},   {"Option", "Column", "2"},    {"Option", "Line", "5"},
        {"Option", "Top", "48"},     {"Option", "Left", "50"},
    };
    for (const auto& stored : kStored)
        EXPECT_EQ(profile.GetProfileString(stored.pszSection, stored.pszKey, "(none)"),
                  stored.pszValue)
            << stored.pszSection << "/" << stored.pszKey;
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(SheetPresetDialog, CancelInThePresetsKeepsTheOptionsFields) {
    // One offset comes from the profile and the other is typed below, so both ways into the
    // presets dialog are covered.
    m_profile.Set("Option", "Top", "33");
    CDialog::SetModalHook([&](CDialog& dlg) {
        CDialogDriver d(dlg);
        if (dlg.GetTemplateId() == COptionsDlg::IDD) {
            // Typed but not stored: the presets dialog must get it from the field, as the profile
            // has no such key.
            d.Type(COptionsDlg::IDC_OPT_LEFT, "21");
            d.Click(COptionsDlg::IDC_OPT_SHEET_PRESETS);
            // Preset 2 would have given left 70, top 55 and width 350; after its cancel the fields
            // are as they were.
            EXPECT_EQ(d.Text(COptionsDlg::IDC_OPT_LEFT), "21");
            EXPECT_EQ(d.Text(COptionsDlg::IDC_OPT_TOP), "33");
            EXPECT_EQ(d.Text(COptionsDlg::IDC_OPT_WIDTH), "358");
            d.Click(IDCANCEL);
        } else if (dlg.GetTemplateId() == CSheetPresetDlg::IDD) {
            // The cast relies on the template id checked just above.
            auto& presets = static_cast<CSheetPresetDlg&>(dlg);
            // The options dialog's fields as they stand, typed text included.
            EXPECT_EQ(presets.m_values.strLeft, "21");
            EXPECT_EQ(presets.m_values.strTop, "33");
            d.ClickItem(P::IDC_PRESET_LIST, 2);
            d.Click(IDCANCEL);
        }
    });
    COptionsDlg options;
    EXPECT_EQ(options.DoModal(), IDCANCEL);
    CDialog::SetModalHook({});
    // Asks for the key itself, since a default value could hide one that was written: the typed 21
    // went away with the cancelled options dialog.
    EXPECT_FALSE(GetAppProfile().HasKey("Option", "Left"));
}

} // namespace
