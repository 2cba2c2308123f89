/*
 * Drives five dialogs through CDialogDriver, pastes text with line breaks into their edits and
 * compares both the shown text and the stored profile values. kPastes gives the breaks to try, and
 * each test but the first lists its edits as CField rows, which PasteAll fills and ExpectStored
 * then looks up. Modal dialogs go through Run, while the modeless item dialog is created and
 * driven directly. The loops empty the profile before a paste, because strShown holds what an edit
 * shows while nothing is stored.
 */
#include "DialogDriver.h"

#include "TempProfile.h"
#include "dialogs/DecoLineDlg.h"
#include "dialogs/ItemInputDlg.h"
#include "dialogs/OddEvenDlg.h"
#include "dialogs/OptionsDlg.h"
#include "dialogs/TitleListDlg.h"
#include "settings/ProfileStore.h"
#include "view/ZarvokView.h"

#include <gtest/gtest.h>

// Every edit of every dialog takes the first line of a paste, and what it then holds is stored
// (a line break in it would make the store refuse the value) together with what is typed next.

namespace {

// strFirst is what must remain of strPaste: "a" for "a\r\nb", and nothing for a paste that starts
// with a break, so that the edit keeps just the text it had.
const struct {
    const char* pszCase;
    QString strPaste;
    QString strFirst;
} kPastes[] = {
    {"CRLF", "a\r\nb", "a"},       {"LF", "a\nb", "a"},    {"CR", "a\rb", "a"},
    {"trailing LF", "ab\n", "ab"}, {"LF alone", "\n", ""}, {"CRLF alone", "\r\n", ""},
};

// An edit of a dialog and the profile value it is stored in; an empty section stands for the
// title the dialog stores under.
struct CField {
    int nID;
    QString strSection;
    QString strKey;
    QString strShown; // on opening an empty profile
};

// Google Test builds a new fixture for each test, so profile and captured messages start afresh
// there; between the pastes of one test only the profile is emptied.
class SingleLineEdits : public ::testing::Test {
protected:
    int Run(CDialog& dlg, int nIDD, const std::function<void(CDialogDriver&)>& fn) {
        CDialog::SetModalHook([&](CDialog& d) {
            // A dialog with another template id that opens meanwhile is left alone, since fn
            // addresses the controls of nIDD.
            if (d.GetTemplateId() != nIDD)
                return;
            CDialogDriver driver(d);
            fn(driver);
        });
        const int nResult = dlg.DoModal();
        // The hook holds fn and nIDD by reference, so it has to go before Run returns; a later
        // dialog would otherwise call into dead references.
        CDialog::SetModalHook({});
        return nResult;
    }
    // Each field holds strWant in the profile, and the store refused nothing.
    void ExpectStored(const std::vector<CField>& fields, const QString& strTitle,
                      const std::function<QString(const CField&)>& fnWant) {
        EXPECT_EQ(GetAppProfile().GetLastError(), "");
        for (const CField& field : fields) {
            const QString strSection = field.strSection.isEmpty() ? strTitle : field.strSection;
            // Asked separately because a missing key reads as the empty default given below, which
            // would pass for an edit expected to hold nothing, such as IDC_ITEM_CONTENT after the
            // paste "\n".
            EXPECT_TRUE(GetAppProfile().HasKey(strSection, field.strKey))
                << field.strKey.toStdString();
            EXPECT_EQ(GetAppProfile().GetProfileString(strSection, field.strKey, {}), fnWant(field))
                << field.strKey.toStdString();
        }
    }
    // Pastes into each field at its end and checks that it shows the first line.
    static void PasteAll(CDialogDriver& d, const std::vector<CField>& fields, const QString& str,
                         const QString& strFirst) {
        for (const CField& field : fields) {
            d.Key(Qt::Key_End, field.nID); // the first edit may have the focus, its text selected
            d.Paste(field.nID, str);
            // An edit that opens with "358" must show "358a" after "a\r\nb", so strShown has to
            // follow the dialog's own default.
            EXPECT_EQ(d.Text(field.nID), field.strShown + strFirst) << field.nID;
        }
    }

    CTempProfile m_profile;
    CMessageCapture m_capture;
};

// Adds two names in one run: with "a\nb" the edit goes from "Ta" to "Ta9", and both must end up in
// the stored list.
TEST_F(SingleLineEdits, TitleListName) {
    enum { NAME = CTitleListDlg::IDC_TITLE_NAME, ADD = CTitleListDlg::IDC_TITLE_ADD };
    for (const auto& paste : kPastes) {
        SCOPED_TRACE(paste.pszCase);
        m_profile.WriteBytes({});
        CTitleListDlg dlg;
        const QString strName = "T" + paste.strFirst;
        EXPECT_EQ(Run(dlg, CTitleListDlg::IDD,
                      [&](CDialogDriver& d) {
                          d.Type(NAME, "T");
                          d.Paste(NAME, paste.strPaste);
                          EXPECT_EQ(d.Text(NAME), strName);
                          d.Click(ADD);
                          d.TypeOn(NAME, "9");
                          d.Click(ADD);
                          d.Click(IDOK);
                      }),
                  IDOK);
        EXPECT_EQ(dlg.m_strTitle, strName + "9");
        EXPECT_EQ(GetAppProfile().GetLastError(), "");
        // Splitting at '|' compares whole names; a substring search would find "Ta" inside "Ta9"
        // even if "Ta" had not been stored.
        const QStringList stored =
            GetAppProfile().GetProfileString("CurSetting", "Titles", {}).split('|');
        EXPECT_TRUE(stored.contains(strName));
        EXPECT_TRUE(stored.contains(strName + "9"));
    }
    // Records pile up over the loop, so this one check covers every paste: no message box was
    // captured.
    EXPECT_TRUE(m_capture.m_records.empty());
}

TEST_F(SingleLineEdits, OptionsDialog) {
    using O = COptionsDlg;
    // Rows with an empty section are stored under the title that IDC_OPT_SETTING holds, so the
    // first row decides where MaxPage, Width, Height, Gap and GapLR are looked up.
    const std::vector<CField> fields = {
        {O::IDC_OPT_SETTING, "Option", "CurTitle", "Default"},
        {O::IDC_OPT_COLUMNS, "Option", "Column", "2"},
        {O::IDC_OPT_LINES, "Option", "Line", "4"},
        {O::IDC_OPT_MAX_PAGE, {}, "MaxPage", "1"},
        {O::IDC_OPT_WIDTH, {}, "Width", "358"},
        {O::IDC_OPT_HEIGHT, {}, "Height", "216"},
        {O::IDC_OPT_GAP, {}, "Gap", "10"},
        {O::IDC_OPT_GAP_LR, {}, "GapLR", "10"},
        {O::IDC_OPT_TOP, "Option", "Top", "10"},
        {O::IDC_OPT_LEFT, "Option", "Left", "10"},
    };
    for (const auto& paste : kPastes) {
        SCOPED_TRACE(paste.pszCase);
        m_profile.WriteBytes({});
        COptionsDlg first;
        EXPECT_EQ(Run(first, O::IDD,
                      [&](CDialogDriver& d) {
                          PasteAll(d, fields, paste.strPaste, paste.strFirst);
                          d.Click(IDOK);
                      }),
                  IDOK);
        // The title edit is pasted into as well, which moves the section: after "a\nb" CurTitle is
        // "Defaulta", and MaxPage is expected as "1a" under "Defaulta".
        const QString strTitle = "Default" + paste.strFirst;
        ExpectStored(fields, strTitle,
                     [&](const CField& f) { return f.strShown + paste.strFirst; });
        // Opened again on what was stored, typing goes on from there.
        COptionsDlg second;
        EXPECT_EQ(Run(second, O::IDD,
                      [&](CDialogDriver& d) {
                          for (const CField& field : fields) {
                              EXPECT_EQ(d.Text(field.nID), field.strShown + paste.strFirst);
                              d.TypeOn(field.nID, "9");
                          }
                          d.Click(IDOK);
                      }),
                  IDOK);
        // Typing on changes the title once more, so MaxPage is now expected as "1a9" under
        // "Defaulta9"; a value written to the old section would fail the key check.
        ExpectStored(fields, strTitle + "9",
                     [&](const CField& f) { return f.strShown + paste.strFirst + "9"; });
    }
    EXPECT_TRUE(m_capture.m_records.empty());
}

TEST_F(SingleLineEdits, OddEvenDialog) {
    using E = COddEvenDlg;
    const std::vector<CField> fields = {
        {E::IDC_ODD_TITLE, "Option", "CurTitle", "Default"},
        {E::IDC_EVEN_TITLE, "Option", "CurTitle2", "Default"},
    };
    for (const auto& paste : kPastes) {
        SCOPED_TRACE(paste.pszCase);
        m_profile.WriteBytes({});
        COddEvenDlg first;
        EXPECT_EQ(Run(first, E::IDD,
                      [&](CDialogDriver& d) {
                          PasteAll(d, fields, paste.strPaste, paste.strFirst);
                          d.Click(IDOK);
                      }),
                  IDOK);
        // Both rows name their section, so the empty title passed here is not used.
        ExpectStored(fields, {}, [&](const CField& f) { return f.strShown + paste.strFirst; });
        COddEvenDlg second;
        // The "9" tells whether the second dialog started from the stored text: after "a\nb" it
        // must store "Defaulta9", where one starting from its default would store "Default9".
        EXPECT_EQ(Run(second, E::IDD,
                      [&](CDialogDriver& d) {
                          for (const CField& field : fields)
                              d.TypeOn(field.nID, "9");
                          d.Click(IDOK);
                      }),
                  IDOK);
        ExpectStored(fields, {},
                     [&](const CField& f) { return f.strShown + paste.strFirst + "9"; });
    }
    EXPECT_TRUE(m_capture.m_records.empty());
}

TEST_F(SingleLineEdits, DecorationLineDialog) {
    using L = CDecoLineDlg;
    const std::vector<CField> fields = {
        {L::IDC_LINE_START_X, {}, "Line2sx", "0"},  {L::IDC_LINE_START_Y, {}, "Line2sy", "0"},
        {L::IDC_LINE_END_X, {}, "Line2ex", "0"},    {L::IDC_LINE_END_Y, {}, "Line2ey", "0"},
        {L::IDC_LINE_WIDTH, {}, "Line2Width", "1"},
    };
    // Stands outside the loop so that it outlives the dialogs that get its address.
    CZarvokView view;
    for (const auto& paste : kPastes) {
        SCOPED_TRACE(paste.pszCase);
        m_profile.WriteBytes({});
        CDecoLineDlg dlg(&view);
        // The keys in fields carry the line number, so this must be 2 before the dialog runs.
        dlg.m_nLine = 2;
        EXPECT_EQ(Run(dlg, L::IDD,
                      [&](CDialogDriver& d) {
                          PasteAll(d, fields, paste.strPaste, paste.strFirst);
                          // The update button has to store without closing the dialog, so the
                          // profile is read here in mid-run. The same edits are then typed on and
                          // stored by OK: "0a" first, "0a9" after it.
                          d.Click(L::IDC_LINE_UPDATE_VIEW);
                          ExpectStored(fields, "Default", [&](const CField& f) {
                              return f.strShown + paste.strFirst;
                          });
                          for (const CField& field : fields)
                              d.TypeOn(field.nID, "9");
                          d.Click(IDOK);
                      }),
                  IDOK);
        ExpectStored(fields, "Default",
                     [&](const CField& f) { return f.strShown + paste.strFirst + "9"; });
    }
    EXPECT_TRUE(m_capture.m_records.empty());
}

TEST_F(SingleLineEdits, ItemInputDialog) {
    using I = CItemInputDlg;
    // Here strShown is the text after the entry was double-clicked in the list. The position keys
    // carry the item's name, while "Initial" and "Max" stand without it.
    const std::vector<CField> fields = {
        {I::IDC_ITEM_CONTENT, {}, "シリアル", ""}, {I::IDC_ITEM_X, {}, "シリアルxpos", "0"},
        {I::IDC_ITEM_Y, {}, "シリアルypos", "0"},  {I::IDC_ITEM_SERIAL_INITIAL, {}, "Initial", "0"},
        {I::IDC_ITEM_SERIAL_MAX, {}, "Max", "1"},
    };
    CZarvokView view;
    // The callback does nothing, so what the update button did is judged by the profile alone.
    view.SetUpdateAllViews([] {});
    for (const auto& paste : kPastes) {
        SCOPED_TRACE(paste.pszCase);
        m_profile.WriteBytes({});
        // Modeless; it frees itself when it closes.
        auto* pDlg = new CItemInputDlg(&view);
        // No modal loop runs here, so the driver works on the dialog directly, without Run and its
        // hook. A failed ASSERT_TRUE leaves the test before *pDlg is driven.
        ASSERT_TRUE(pDlg->Create(&view));
        CDialogDriver d(*pDlg);
        // Looked up by its text, so the test doesn't depend on the order of the list. The keys in
        // fields are those of this entry, so it is picked before the pasting.
        d.DoubleClickItem(I::IDC_ITEM_LIST, int(d.Items(I::IDC_ITEM_LIST).indexOf("シリアル")));
        PasteAll(d, fields, paste.strPaste, paste.strFirst);
        d.Click(I::IDC_ITEM_UPDATE_VIEW);
        ExpectStored(fields, "Default",
                     [&](const CField& f) { return f.strShown + paste.strFirst; });
        for (const CField& field : fields)
            d.TypeOn(field.nID, "9");
        d.Click(I::IDC_ITEM_UPDATE_VIEW);
        ExpectStored(fields, "Default",
                     [&](const CField& f) { return f.strShown + paste.strFirst + "9"; });
        // The dialog is gone once it has closed, so pDlg must not be used after this; both results
        // were already stored by the update button.
        d.Click(IDCANCEL);
    }
    EXPECT_TRUE(m_capture.m_records.empty());
}

} // namespace
