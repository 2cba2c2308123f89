/*
 * Tests the item input dialog against a real view and a temporary profile, checking what is shown,
 * what is written and when the view is asked to repaint. The fixture opens the dialog as the
 * view's command does; the dialog frees itself on closing, so the fixture watches a flag rather
 * than owning it outright. Typing in the text field saves the item with its position, while a
 * position typed alone waits for the next save. Sub-dialogs are answered by hooks. The last two
 * tests put the write queue of the application's profile under pressure from other holders of the
 * file lock.
 */
#include "DialogDriver.h"

#include "TempProfile.h"
#include "dialogs/DecoLineDlg.h"
#include "dialogs/ItemInputDlg.h"
#include "dialogs/TitleListDlg.h"
#include "platform/FontDialog.h"
#include "platform/ListBox.h"
#include "res/Resource.h"
#include "settings/Cp932.h"
#include "settings/FontProfile.h"
#include "settings/ProfileStore.h"
#include "view/EditorHooks.h"
#include "view/ZarvokView.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using D = CItemInputDlg;
const QString kInvalid = QStringLiteral("不正な値です");
const QString kSerial = QStringLiteral("シリアル");

// The real view, with a window device context the test can watch and make fail.
class CWatchedView : public CZarvokView {
public:
    // The first m_nFailures calls of GetDC return null; later calls reach the real view.
    int m_nFailures = 0;
    int m_nGetDC = 0;
    // Runs once, in the middle of a measurement, to let a test act while an alignment is under
    // way.
    std::function<void()> m_fnOnGetDC;
    std::unique_ptr<CDC> GetDC() override {
        ++m_nGetDC;
        // The callback is emptied before it runs, so a GetDC made from inside it would not start
        // it again.
        if (m_fnOnGetDC)
            std::exchange(m_fnOnGetDC, {})();
        if (m_nGetDC <= m_nFailures)
            return nullptr;
        return CZarvokView::GetDC();
    }
};

// Tells when the dialog has been freed.
class CProbeDlg : public CItemInputDlg {
public:
    // The flag is written by the destructor, so it has to live outside the dialog and outlast it.
    CProbeDlg(CZarvokView* pView, bool* pbFreed) : CItemInputDlg(pView), m_pbFreed(pbFreed) {}
    ~CProbeDlg() override { *m_pbFreed = true; }
    bool* m_pbFreed;
};

// Gives the numbers of a font and its colour in the profile's own format. The face is not set
// here, as the profile keeps it under a separate key.
QString FontText(int nHeight, COLORREF color = 0) {
    LOGFONT lf;
    lf.lfHeight = std::int16_t(nHeight);
    lf.lfWeight = 400;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    return CFontProfile::FormatFont(lf, color);
}

class ItemInputDialog : public ::testing::Test {
protected:
    // The callback counts repaint requests, so a test can tell a change that reaches the view from
    // one that is merely stored.
    ItemInputDialog() {
        m_view.SetUpdateAllViews([this] { ++m_nUpdates; });
        m_view.resize(400, 300);
    }
    // The hooks are static and may refer to variables of a test that stopped early, so they are
    // cleared here too. The dialog is deleted only if it has not already freed itself.
    ~ItemInputDialog() override {
        CDialog::SetModalHook({});
        CFontDialog::SetHook({});
        if (m_pDlg && !m_bFreed)
            delete m_pDlg;
    }
    // Opens the dialog as the view's 入力 command does.
    CDialogDriver& Open() {
        // Set by hand because the fixture bypasses the command that would set it; closing the
        // dialog is expected to clear it.
        m_view.SetItemDialogOpen(1);
        // The view follows the current title.
        CCardDesign design = m_view.GetDesign();
        // Only the title's name is replaced in the view's design, so a card width set by a test
        // before Open() stays in force.
        design.title.strName = GetAppProfile().GetProfileString("Option", "CurTitle", "Default");
        m_view.m_sheet.SetDesign(design);
        // Created with new because closing the dialog deletes it; m_bFreed tells the fixture when
        // that has happened.
        m_pDlg = new CProbeDlg(&m_view, &m_bFreed);
        EXPECT_TRUE(m_pDlg->Create(&m_view));
        m_pDriver = std::make_unique<CDialogDriver>(*m_pDlg);
        return *m_pDriver;
    }
    // An item in IPAGothic: full-width characters one em wide, ASCII half an em.
    void SetItem(const QString& strTitle, const QString& strItem, const QString& strText,
                 int nHeight, const QString& strFace = "IPAGothic") {
        // An item's data lie under keys that start with its name: the text under the name itself,
        // then the same name with "Font" and "FontFace".
        m_profile.Set(strTitle, strItem, strText);
        m_profile.Set(strTitle, strItem + "Font", FontText(nHeight));
        m_profile.Set(strTitle, strItem + "FontFace", strFace);
    }
    QLineEdit* Edit(int nID) { return qobject_cast<QLineEdit*>(m_pDlg->GetDlgItem(nID)); }
    bool Enabled(int nID) { return m_pDlg->GetDlgItem(nID)->isEnabled(); }
    // Gives the row by text, or -1 if the list has no such entry, so tests do not depend on the
    // list's order.
    int IndexOf(const QString& strItem) {
        return int(m_pDriver->Items(D::IDC_ITEM_LIST).indexOf(strItem));
    }
    // The whole field replaced at once, as a paste over a selection does.
    void Replace(int nID, const QString& str) {
        // The new text arrives as one change. A value such as "359" is therefore judged whole,
        // without its beginnings "3" and "35" being checked first.
        QLineEdit* pEdit = Edit(nID);
        pEdit->selectAll();
        pEdit->insert(str);
    }
    // The shown fields: title, item, text, X, Y, first and last serial number.
    QStringList Shown() {
        QStringList texts;
        for (int nID : {D::IDC_ITEM_TITLE, D::IDC_ITEM_NAME, D::IDC_ITEM_CONTENT, D::IDC_ITEM_X,
                        D::IDC_ITEM_Y, D::IDC_ITEM_SERIAL_INITIAL, D::IDC_ITEM_SERIAL_MAX})
            texts << m_pDriver->Text(nID);
        return texts;
    }
    // Cancels the dialog, which frees itself.
    void Close() {
        // The freed flag is checked before it is reset. Clearing m_pDlg keeps the destructor from
        // deleting the dialog again, and the driver goes too because it works on the dialog that
        // is gone.
        m_pDriver->Click(IDCANCEL);
        EXPECT_TRUE(m_bFreed);
        m_bFreed = false;
        m_pDlg = nullptr;
        m_pDriver.reset();
    }
    // The bare default beep of a limited edit, n times.
    static std::vector<CMessageBoxRecord> Beeps(int n) {
        // Text and caption are empty, which tells the limit's beep apart from the messages built
        // by Invalid().
        return std::vector<CMessageBoxRecord>(size_t(n), {{}, {}, true});
    }
    std::vector<CMessageBoxRecord> Invalid(int n) {
        return std::vector<CMessageBoxRecord>(size_t(n), {kInvalid, LoadResString(57344), true});
    }

    // Members are destroyed in reverse order, so the view goes while the message capture and the
    // temporary profile still stand.
    CTempProfile m_profile;
    CMessageCapture m_capture;
    CWatchedView m_view;
    int m_nUpdates = 0;
    CProbeDlg* m_pDlg = nullptr;
    bool m_bFreed = false;
    std::unique_ptr<CDialogDriver> m_pDriver;
};

// Opening shows the stored texts as they are: the Y position "x" appears unparsed. The stored
// Initial of 5 is not shown, since the serial fields stay empty until the serial item is opened,
// and the item of the same name under Default must not leak into Shop.
TEST_F(ItemInputDialog, OpensOnTheCurrentTitlesFirstName) {
    const struct {
        const char* pszCase;
        std::vector<std::array<QString, 3>> stored;
        QStringList shown;
    } kRows[] = {
        {"empty profile", {}, {"Default", "氏名1", "", "0", "0", "", ""}},
        {"empty title section",
         {{"Option", "CurTitle", "Shop"}},
         {"Shop", "氏名1", "", "0", "0", "", ""}},
        {"stored item",
         {{"Option", "CurTitle", "Shop"},
          {"Shop", "氏名1", "山田 太郎"},
          {"Shop", "氏名1xpos", "12"},
          {"Shop", "氏名1ypos", "x"},
          {"Shop", "Initial", "5"},
          {"Default", "氏名1", "other title"}},
         {"Shop", "氏名1", "山田 太郎", "12", "x", "", ""}},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.pszCase);
        // The rows share one profile file, so each starts by emptying it.
        m_profile.WriteBytes({});
        for (const auto& [strSection, strKey, strValue] : row.stored)
            m_profile.Set(strSection, strKey, strValue);
        // The raw bytes are compared later, which would reveal even a rewrite that leaves the
        // values equal but adds a key.
        const QByteArray before = m_profile.ReadBytes();
        m_nUpdates = 0;
        CDialogDriver& d = Open();
        EXPECT_TRUE(d.IsOpen());
        EXPECT_EQ(Shown(), row.shown);
        EXPECT_EQ(d.Items(D::IDC_ITEM_LIST),
                  (QStringList{"Email", "FAX", "HomePage", "PHS", "その他1", "その他2", "シリアル",
                               "住所1", "住所2", "携帯電話", "氏名1", "氏名2", "肩書き1", "肩書き2",
                               "電話"}));
        // The dialog shows 氏名1, yet no row of the list is selected; the shown item and the
        // selection are separate things.
        EXPECT_EQ(d.CurSel(D::IDC_ITEM_LIST), LB_ERR);
        for (int nID : {D::IDC_ITEM_SERIAL_INITIAL, D::IDC_ITEM_SERIAL_MAX, D::IDC_ITEM_DECORATION})
            EXPECT_FALSE(Enabled(nID)) << nID;
        EXPECT_TRUE(Enabled(D::IDC_ITEM_PICTURE)) << "画像指定 opens the pictures dialog";
        EXPECT_TRUE(Edit(D::IDC_ITEM_TITLE)->isReadOnly());
        EXPECT_TRUE(Edit(D::IDC_ITEM_NAME)->isReadOnly());
        const QWidget* pWnd = m_pDlg->GetSafeHwnd();
        EXPECT_EQ(pWnd->windowTitle(), "項目入力");
        EXPECT_EQ(pWnd->frameGeometry().right(), pWnd->screen()->geometry().right());
        EXPECT_EQ(pWnd->frameGeometry().top(), 0);
        EXPECT_EQ(m_profile.ReadBytes(), before); // opening stores nothing
        EXPECT_EQ(m_nUpdates, 0);                 // the view repaints, not the dialog
        Close();
    }
    EXPECT_TRUE(m_capture.m_records.empty());
}

// Measures the template's texts with the dialog's real font. Static texts may wrap within their
// width, while a button's caption must fit on one line with eight pixels to spare.
TEST_F(ItemInputDialog, EveryTextFitsItsControl) {
    CDialogDriver& d = Open();
    const QFontMetrics fm(m_pDlg->GetDialogFont());
    for (const CDialogItemTemplate& item : m_pDlg->GetTemplate().items) {
        SCOPED_TRACE(item.strText.toStdString());
        const QRect rc = m_pDlg->MapDialogRect(item.rcDlu);
        if (item.eKind == EControlKind::Static) {
            EXPECT_LE(fm.boundingRect(rc, Qt::TextWordWrap, item.strText).height(), rc.height());
        } else if (item.eKind == EControlKind::Button) {
            EXPECT_LE(fm.horizontalAdvance(item.strText) + 8, rc.width());
        }
    }
    // OK closes and frees the dialog, which sets m_bFreed, so the destructor has nothing to
    // delete.
    d.Click(IDOK);
}

// Position and text are treated differently: X and Y wait in their fields, and the first keystroke
// in the text stores all three. After that each character means one save and one repaint, so the
// update count equals the text's length.
TEST_F(ItemInputDialog, TypingTheTextStoresTextAndPositionAndRepaints) {
    m_profile.Set("Option", "CurTitle", "Shop");
    CDialogDriver& d = Open();
    d.Type(D::IDC_ITEM_X, "25");
    d.Type(D::IDC_ITEM_Y, "7");
    EXPECT_EQ(m_profile.Get("Shop", "氏名1xpos"), std::nullopt) << "a position alone is not stored";
    EXPECT_EQ(m_nUpdates, 0);
    QLineEdit* pEdit = Edit(D::IDC_ITEM_CONTENT);
    pEdit->setFocus();
    QString strSoFar;
    for (const QChar c : QStringLiteral("山田A")) {
        QTest::sendKeyEvent(QTest::Click, pEdit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        strSoFar += c;
        EXPECT_EQ(m_profile.Get("Shop", "氏名1"), strSoFar);
        EXPECT_EQ(m_profile.Get("Shop", "氏名1xpos"), "25");
        EXPECT_EQ(m_profile.Get("Shop", "氏名1ypos"), "7");
        EXPECT_EQ(m_nUpdates, strSoFar.size());
    }
    // An input method's commit counts like a keystroke.
    QInputMethodEvent commit;
    // Composed text comes as a commit string with no key event, so a dialog that listened to keys
    // alone would miss it.
    commit.setCommitString(QStringLiteral("様"));
    QApplication::sendEvent(Edit(D::IDC_ITEM_CONTENT), &commit);
    EXPECT_EQ(m_profile.Get("Shop", "氏名1"), "山田A様");
    EXPECT_EQ(m_profile.Get("Default", "氏名1"), std::nullopt);
    EXPECT_TRUE(m_capture.m_records.empty());
}

// X may run from 0 to 358 and Y from 0 to 220. Only a leading number counts: "12abc" passes as 12
// and "1e9" as 1, and an empty field or a lone "-" is let through so that typing can go on. A
// refused value brings a message and is replaced by "10".
TEST_F(ItemInputDialog, PositionsOutsideTheirBoundsAreRefused) {
    const struct {
        int nID;
        const char* pszText;
        bool bAccepted;
    } kRows[] = {
        {D::IDC_ITEM_X, "358", true},
        {D::IDC_ITEM_X, "0", true},
        {D::IDC_ITEM_X, "359", false},
        {D::IDC_ITEM_X, "-1", false},
        {D::IDC_ITEM_X, "", true},
        {D::IDC_ITEM_X, "-", true},
        {D::IDC_ITEM_X, " 12", true},
        {D::IDC_ITEM_X, "12abc", true},
        {D::IDC_ITEM_X, "+358", true},
        {D::IDC_ITEM_X, "1e9", true},
        {D::IDC_ITEM_X, "99999999999", false},
        {D::IDC_ITEM_Y, "220", true},
        {D::IDC_ITEM_Y, "221", false},
        {D::IDC_ITEM_Y, "216", true},
        {D::IDC_ITEM_Y, "-1", false},
        {D::IDC_ITEM_Y, "", true},
        {D::IDC_ITEM_Y, "-", true},
        {D::IDC_ITEM_Y, "358", false},
    };
    CDialogDriver& d = Open();
    int nRefused = 0;
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.pszText);
        // Both fields start from 5, so the "10" put in after a refusal cannot be mistaken for a
        // value left over from an earlier row.
        Replace(D::IDC_ITEM_X, "5");
        Replace(D::IDC_ITEM_Y, "5");
        Replace(row.nID, row.pszText);
        // The capture is not cleared between rows, so the expected number of messages adds up.
        nRefused += row.bAccepted ? 0 : 1;
        EXPECT_EQ(m_capture.m_records, Invalid(nRefused));
        const QString strShown = row.bAccepted ? QString(row.pszText) : QStringLiteral("10");
        EXPECT_EQ(d.Text(row.nID), strShown);
        // The members must follow the replacement as well, since they and the visible text would
        // otherwise disagree at the next save.
        EXPECT_EQ(row.nID == D::IDC_ITEM_X ? m_pDlg->m_strX : m_pDlg->m_strY, strShown);
    }
    // Typed key by key, the check runs on each: 3 and 35 pass, 359 does not.
    d.Type(D::IDC_ITEM_X, "359");
    EXPECT_EQ(m_capture.m_records, Invalid(nRefused + 1));
    EXPECT_EQ(d.Text(D::IDC_ITEM_X), "10");
    // Neither accepted nor refused positions have reached the profile so far, and the view has not
    // been asked to repaint.
    EXPECT_EQ(m_profile.Get("Default", "氏名1xpos"), std::nullopt);
    EXPECT_EQ(m_nUpdates, 0);
    // An empty X is stored as it stands at the next save.
    Replace(D::IDC_ITEM_X, "");
    // Saves the item as it stands and repaints once, without a change of the text.
    d.Click(D::IDC_ITEM_UPDATE_VIEW);
    EXPECT_EQ(m_profile.Get("Default", "氏名1xpos"), "");
    EXPECT_EQ(m_profile.Get("Default", "氏名1ypos"), "10"); // the last row's refused Y
    EXPECT_EQ(m_profile.Get("Default", "氏名1"), "");
    EXPECT_EQ(m_nUpdates, 1);
}

// A double click first saves the item being left, with its unsaved position, and then loads the
// chosen one. The order shows in the results: 氏名1 receives X 12 while the fields already show the
// values of 電話.
TEST_F(ItemInputDialog, SwitchingItemsSavesTheItemLeft) {
    m_profile.Set("Default", "電話", "03-1234");
    m_profile.Set("Default", "電話xpos", "5");
    m_profile.Set("Default", "電話ypos", "6");
    CDialogDriver& d = Open();
    d.Type(D::IDC_ITEM_X, "12");
    d.ClickItem(D::IDC_ITEM_LIST, IndexOf("電話"));
    EXPECT_EQ(d.Text(D::IDC_ITEM_NAME), "氏名1") << "a single click only selects";
    EXPECT_EQ(m_profile.Get("Default", "氏名1xpos"), std::nullopt);
    d.DoubleClickItem(D::IDC_ITEM_LIST, IndexOf("電話"));
    EXPECT_EQ(m_profile.Get("Default", "氏名1"), "");
    EXPECT_EQ(m_profile.Get("Default", "氏名1xpos"), "12");
    EXPECT_EQ(m_profile.Get("Default", "氏名1ypos"), "0");
    EXPECT_EQ(Shown(), (QStringList{"Default", "電話", "03-1234", "5", "6", "", ""}));
    // The item left was not the serial one, so no serial range is written.
    EXPECT_EQ(m_profile.Get("Default", "Initial"), std::nullopt);
    // With nothing selected a double click does nothing.
    m_pDlg->GetListBox(D::IDC_ITEM_LIST)->SetCurSel(-1);
    // This value must stay out of the profile: it would appear there if the command saved the item
    // before noticing that no row is selected.
    d.Type(D::IDC_ITEM_X, "9");
    // Sent straight to the handler, because a real double click on a row would select it.
    m_pDlg->OnCommand(D::IDC_ITEM_LIST, LBN_DBLCLK);
    EXPECT_EQ(m_profile.Get("Default", "電話xpos"), "5");
    EXPECT_EQ(d.Text(D::IDC_ITEM_NAME), "電話");
    EXPECT_EQ(m_nUpdates, 0);
}

// Moving through the list by keyboard saves and loads like a double click, although a single mouse
// click merely selects. The dialog must therefore tell a key press from a click and from a
// selection set by code.
TEST_F(ItemInputDialog, TheKeysInTheListSwitchItemsAsADoubleClickDoes) {
    m_profile.Set("Default", "電話", "03-1234");
    m_profile.Set("Default", "電話xpos", "5");
    m_profile.Set("Default", "FAX", "03-9999");
    CDialogDriver& d = Open();
    CListBox* pList = m_pDlg->GetListBox(D::IDC_ITEM_LIST);
    // One row above 電話, so that a single Down lands on it.
    pList->SetCurSel(IndexOf("電話") - 1);
    EXPECT_EQ(d.Text(D::IDC_ITEM_NAME), "氏名1") << "the program's selection switches nothing";
    d.Type(D::IDC_ITEM_X, "12");
    d.Key(Qt::Key_Down, D::IDC_ITEM_LIST);
    EXPECT_EQ(m_profile.Get("Default", "氏名1xpos"), "12") << "the item left is saved";
    // 電話 has no stored Y, so the field shows "0" instead of keeping a value of the item left.
    EXPECT_EQ(Shown(), (QStringList{"Default", "電話", "03-1234", "5", "0", "", ""}));
    // Typing a name's first letter goes to it, as in any list.
    d.Key(Qt::Key_F, D::IDC_ITEM_LIST);
    EXPECT_EQ(d.Text(D::IDC_ITEM_NAME), "FAX");
    EXPECT_EQ(d.Text(D::IDC_ITEM_CONTENT), "03-9999");
    d.Key(Qt::Key_End, D::IDC_ITEM_LIST);
    EXPECT_EQ(d.Text(D::IDC_ITEM_NAME), pList->GetText(pList->GetCount() - 1));
    EXPECT_EQ(m_nUpdates, 0) << "switching repaints nothing, as a double click";
    // Return in the list is OK's, as everywhere in the dialog: it closes, storing nothing.
    d.Type(D::IDC_ITEM_X, "77");
    const QByteArray before = m_profile.ReadBytes();
    d.Key(Qt::Key_Return, D::IDC_ITEM_LIST);
    EXPECT_TRUE(m_bFreed);
    EXPECT_FALSE(m_view.IsItemDialogOpen());
    EXPECT_EQ(m_profile.ReadBytes(), before);
    // The dialog was closed by a key and not through Close(), so the fixture's record of it is
    // reset here.
    m_bFreed = false;
    m_pDlg = nullptr;
}

// The range fields are enabled for the serial item alone, and only that item stores them. The test
// changes Max in the profile behind the dialog's back: if the value turns back to "x99", a save
// has written the range, and if it stays "7", the save left the range out.
TEST_F(ItemInputDialog, SerialFieldsBelongToTheSerialItem) {
    CDialogDriver& d = Open();
    d.DoubleClickItem(D::IDC_ITEM_LIST, IndexOf(kSerial));
    // With nothing stored, the range starts as 0 to 1.
    EXPECT_EQ(Shown(), (QStringList{"Default", kSerial, "", "0", "0", "0", "1"}));
    EXPECT_TRUE(Enabled(D::IDC_ITEM_SERIAL_INITIAL));
    EXPECT_TRUE(Enabled(D::IDC_ITEM_SERIAL_MAX));
    d.Type(D::IDC_ITEM_SERIAL_INITIAL, "5");
    // The field is plain text, so "x99" is stored and shown without being read as a number.
    d.Type(D::IDC_ITEM_SERIAL_MAX, "x99");
    EXPECT_EQ(m_profile.Get("Default", "Initial"), std::nullopt) << "plain fields";
    d.Type(D::IDC_ITEM_CONTENT, "No.%i");
    EXPECT_EQ(m_profile.Get("Default", "Initial"), "5");
    EXPECT_EQ(m_profile.Get("Default", "Max"), "x99");
    m_profile.Set("Default", "Max", "7");
    d.DoubleClickItem(D::IDC_ITEM_LIST, IndexOf("氏名2"));
    EXPECT_EQ(m_profile.Get("Default", "Max"), "x99") << "the item left is saved";
    EXPECT_EQ(m_profile.Get("Default", kSerial), "No.%i");
    EXPECT_FALSE(Enabled(D::IDC_ITEM_SERIAL_INITIAL));
    EXPECT_FALSE(Enabled(D::IDC_ITEM_SERIAL_MAX));
    // Disabled fields keep showing the last range; they are not cleared on leaving the serial
    // item.
    EXPECT_EQ(Shown(), (QStringList{"Default", "氏名2", "", "0", "0", "5", "x99"}));
    d.Type(D::IDC_ITEM_CONTENT, "B");
    EXPECT_EQ(m_profile.Get("Default", "Max"), "x99");
    m_profile.Set("Default", "Max", "7");
    d.Type(D::IDC_ITEM_CONTENT, "C");
    EXPECT_EQ(m_profile.Get("Default", "Max"), "7") << "only the serial item stores the range";
    d.DoubleClickItem(D::IDC_ITEM_LIST, IndexOf(kSerial));
    // Coming back reads the range from the profile again, so the 7 written behind the dialog
    // replaces the "x99" it was showing.
    EXPECT_EQ(Shown(), (QStringList{"Default", kSerial, "No.%i", "0", "0", "5", "7"}));
}

// Accepting another title drops the unsaved position, shows the first item of the new title and
// repaints once. Cancelling must leave everything as it was, including the unsaved X of 77.
TEST_F(ItemInputDialog, TitleSwitchThroughTheTitleList) {
    for (const bool bOk : {true, false}) {
        SCOPED_TRACE(bOk);
        m_profile.WriteBytes({});
        m_profile.Set("Shop", "氏名1", "店");
        m_profile.Set("Shop", "氏名1xpos", "40");
        m_nUpdates = 0;
        CDialogDriver& d = Open();
        d.DoubleClickItem(D::IDC_ITEM_LIST, IndexOf(kSerial));
        d.Type(D::IDC_ITEM_X, "77");
        const QByteArray before = m_profile.ReadBytes();
        int nRuns = 0;
        // The hook takes the place of the title list's modal run and works its controls directly.
        CDialog::SetModalHook([&](CDialog& dlg) {
            ++nRuns;
            // ASSERT returns from the hook alone, not from the test.
            ASSERT_NE(dynamic_cast<CTitleListDlg*>(&dlg), nullptr);
            CDialogDriver list(dlg);
            EXPECT_EQ(list.Text(CTitleListDlg::IDC_TITLE_NAME), "Default");
            list.Type(CTitleListDlg::IDC_TITLE_NAME, "Shop");
            list.Click(bOk ? IDOK : IDCANCEL);
        });
        d.Click(D::IDC_ITEM_TITLE_SELECT);
        // The hook refers to variables of this pass and must not outlive them.
        CDialog::SetModalHook({});
        EXPECT_EQ(nRuns, 1);
        if (bOk) {
            EXPECT_EQ(m_profile.Get("Option", "CurTitle"), "Shop");
            // The serial fields still show 0 and 1 from the serial item, but they are disabled
            // because 氏名1 is now open.
            EXPECT_EQ(Shown(), (QStringList{"Shop", "氏名1", "店", "40", "0", "0", "1"}));
            EXPECT_FALSE(Enabled(D::IDC_ITEM_SERIAL_INITIAL));
            EXPECT_EQ(m_profile.Get("Default", "シリアルxpos"), std::nullopt)
                << "the new X is lost";
            EXPECT_EQ(m_nUpdates, 1);
            // The next save must go to Shop, which shows that the dialog changed its own title and
            // not just the display.
            d.Type(D::IDC_ITEM_CONTENT, "店舗");
            EXPECT_EQ(m_profile.Get("Shop", "氏名1"), "店舗");
        } else {
            EXPECT_EQ(m_profile.ReadBytes(), before);
            EXPECT_EQ(Shown(), (QStringList{"Default", kSerial, "", "77", "0", "0", "1"}));
            EXPECT_TRUE(Enabled(D::IDC_ITEM_SERIAL_INITIAL));
            EXPECT_EQ(m_nUpdates, 0);
        }
        Close();
    }
}

// Follows a font from the profile into the font dialog and back. The hook checks the font and
// colour with which the dialog opens, then gives the row's answer; an answer is stored and
// repaints once, a cancelled run changes nothing.
TEST_F(ItemInputDialog, FontChoiceStoresFontAndColour) {
    LOGFONT lfChosen;
    lfChosen.lfHeight = -16;
    lfChosen.lfWeight = 700;
    lfChosen.lfItalic = 1;
    lfChosen.lfCharSet = SHIFTJIS_CHARSET;
    lfChosen.lfPitchAndFamily = 49;
    lfChosen.lfFaceName = "IPAMincho";
    LOGFONT lfDefault;
    COLORREF clrIgnored = 0;
    // The font offered when the item has none stored. The text has thirteen numbers and no
    // fourteenth for a colour.
    CFontProfile::ParseFont("-13 0 0 0 400 0 0 0 128 1 2 1 1", &lfDefault, &clrIgnored);
    lfDefault.lfFaceName = "FixedSys";
    LOGFONT lfStored = lfDefault;
    lfStored.lfHeight = -20;
    lfStored.lfUnderline = 1;
    lfStored.lfFaceName = "IPAGothic";
    // A font key that exists but is empty is not the same as an absent one: it leads to the zero
    // fields of a new LOGFONT, not to the default font.
    LOGFONT lfHeld; // as constructed: zeros and FixedSys
    lfHeld.lfFaceName = "FixedSys";
    LOGFONT lfLongFace = lfChosen;
    // Twenty characters of two bytes each; the last row expects 15 of them, 30 bytes, to be
    // stored.
    lfLongFace.lfFaceName = QString(20, u'字'); // 40 bytes
    // Font and face are the stored values before the run, storedFont and storedFace those after
    // it; no value there means that the earlier one stays. The last number of a font text is the
    // colour: RGB(0, 0, 255) has blue in the third byte, 255 * 65536 = 16711680.
    const struct {
        const char* pszCase;
        std::optional<QString> font, face;
        LOGFONT lfInit;
        COLORREF clrInit;
        std::optional<CFontChoice> answer;
        std::optional<QString> storedFont, storedFace;
    } kRows[] = {
        {"nothing stored",
         {},
         {},
         lfDefault,
         0,
         CFontChoice{lfChosen, RGB(0, 0, 255)},
         "-16 0 0 0 700 1 0 0 128 0 0 0 49 16711680",
         "IPAMincho"},
        {"stored font and colour", "-20 0 0 0 400 0 1 0 128 1 2 1 1 255", "IPAGothic", lfStored,
         RGB(255, 0, 0), CFontChoice{lfChosen, RGB(255, 0, 0)},
         "-16 0 0 0 700 1 0 0 128 0 0 0 49 255", "IPAMincho"},
        {"partial font text", "-20 0 0 0 700", "IPAGothic",
         [] {
             // Five numbers were stored, so height and weight are read and the remaining fields
             // stay as constructed.
             LOGFONT lf;
             lf.lfHeight = -20;
             lf.lfWeight = 700;
             lf.lfFaceName = "IPAGothic";
             return lf;
         }(),
         0, std::nullopt, "-20 0 0 0 700", "IPAGothic"},
        {"empty font value", "", "IPAGothic", lfHeld, 0, CFontChoice{lfChosen, 0},
         "-16 0 0 0 700 1 0 0 128 0 0 0 49 0", "IPAMincho"},
        {"cancelled", {}, {}, lfDefault, 0, std::nullopt, std::nullopt, std::nullopt},
        {"long face",
         {},
         {},
         lfDefault,
         0,
         CFontChoice{lfLongFace, 0},
         "-16 0 0 0 700 1 0 0 128 0 0 0 49 0",
         QString(15, u'字')},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.pszCase);
        m_profile.WriteBytes({});
        if (row.font)
            m_profile.Set("Default", "住所1Font", *row.font);
        if (row.face)
            m_profile.Set("Default", "住所1FontFace", *row.face);
        m_nUpdates = 0;
        CDialogDriver& d = Open();
        d.DoubleClickItem(D::IDC_ITEM_LIST, IndexOf("住所1"));
        // Left unsaved on purpose: storing a font must not save the item's position along with it.
        d.Type(D::IDC_ITEM_X, "50");
        int nRuns = 0;
        CFontDialog::SetHook([&](const LOGFONT& lfInit, COLORREF clrInit, unsigned nFlags) {
            ++nRuns;
            EXPECT_EQ(lfInit, row.lfInit);
            EXPECT_EQ(clrInit, row.clrInit);
            EXPECT_EQ(nFlags, unsigned(CF_SCREENFONTS | CF_EFFECTS));
            return row.answer;
        });
        d.Click(D::IDC_ITEM_FONT);
        CFontDialog::SetHook({});
        EXPECT_EQ(nRuns, 1);
        // Without an expected new value the key must still hold what was there before, or still be
        // absent.
        EXPECT_EQ(m_profile.Get("Default", "住所1Font"),
                  row.storedFont.has_value() ? row.storedFont : row.font);
        EXPECT_EQ(m_profile.Get("Default", "住所1FontFace"),
                  row.storedFace.has_value() ? row.storedFace : row.face);
        EXPECT_EQ(m_nUpdates, row.answer ? 1 : 0);
        EXPECT_EQ(m_profile.Get("Default", "住所1xpos"), std::nullopt)
            << "the font step stores no position";
        if (row.storedFace) {
            LOGFONT lf;
            COLORREF color = 0;
            // Reads through a separate CFontProfile, so the check covers the stored text and not a
            // value the dialog remembers.
            ASSERT_EQ(CFontProfile().ReadFont("Default", "住所1", &lf, &color), 1);
            EXPECT_EQ(lf.lfFaceName, *row.storedFace) << "what is stored reads back";
        }
        Close();
    }
}

// The three rows share one open dialog. The view repaints after a cancelled line dialog too, so
// the count rises by one per row, while the line's start is stored only after OK.
TEST_F(ItemInputDialog, DecorationLinesRunOverTheViewAndRepaintEitherWay) {
    const struct {
        int nButton;
        int nLine;
        bool bOk;
    } kRows[] = {
        {D::IDC_ITEM_LINE1, 1, true},
        {D::IDC_ITEM_LINE2, 2, false},
        {D::IDC_ITEM_LINE3, 3, true},
    };
    CDialogDriver& d = Open();
    int nUpdates = 0;
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.nLine);
        int nRuns = 0;
        // Besides the line number, the hook checks that the line dialog was given this view.
        CDialog::SetModalHook([&](CDialog& dlg) {
            ++nRuns;
            auto* pLine = dynamic_cast<CDecoLineDlg*>(&dlg);
            ASSERT_NE(pLine, nullptr);
            EXPECT_EQ(pLine->m_nLine, row.nLine);
            EXPECT_EQ(pLine->m_pView, &m_view);
            CDialogDriver line(dlg);
            line.Type(CDecoLineDlg::IDC_LINE_START_X, "3");
            line.Click(row.bOk ? IDOK : IDCANCEL);
        });
        d.Click(row.nButton);
        CDialog::SetModalHook({});
        EXPECT_EQ(nRuns, 1);
        EXPECT_EQ(m_nUpdates, ++nUpdates);
        EXPECT_EQ(m_profile.Get("Default", QStringLiteral("Line%1sx").arg(row.nLine)),
                  row.bOk ? std::optional<QString>("3") : std::nullopt);
    }
    EXPECT_TRUE(d.IsOpen());
}

// Centring gives (card - text) / 2 and right alignment gives card - text: 358 - 100 = 258 and its
// half, 129. Text wider than the card gives 0 and not a negative position. At height -20 an ASCII
// character is 10 wide and a full-width one 20, so 山田 太郎 measures 4 * 20 + 10 = 90.
TEST_F(ItemInputDialog, CentringAndRightAlignmentFromTheMeasuredWidth) {
    const struct {
        const char* pszCase;
        QString strText;
        int nHeight;
        int nCardWidth;
        int nWidth;
        int nCentre, nRight;
        const char* pszFace = "IPAGothic";
    } kRows[] = {
        {"100 wide on 358", "ABCDEFGHIJ", -20, 358, 100, 129, 258},
        // Measured in the face the profile names in every locale, not in a fallback face.
        {"a Windows face", "山田 太郎", -20, 358, 90, 134, 268, "ＭＳ 明朝"},
        {"a Latin face that is not installed", "TEL 03-1234", -20, 358, 110, 124, 248, "Arial"},
        {"odd remainder dropped", "ABCDEFGHI", -20, 358, 90, 134, 268},
        {"as wide as the card", QString(179, u'a'), -4, 358, 358, 0, 0},
        {"wider than the card", QString(18, u'あ'), -20, 358, 360, 0, 0},
        {"empty text", "", -20, 358, 0, 179, 358},
        {"the view's card width", "ABCDEFGHIJ", -20, 200, 100, 50, 100},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.pszCase);
        m_profile.WriteBytes({});
        SetItem("Default", "肩書き1", row.strText, row.nHeight, QString::fromUtf8(row.pszFace));
        // The view reads the item just stored; without this it would measure what it had loaded
        // earlier.
        m_view.m_sheet.ReadDesign();
        ASSERT_EQ(m_view.GetDesign().title.strName, "Default");
        // Confirms the width on which the row's expected positions rest, so a font problem shows
        // up here and not as a wrong position.
        ASSERT_EQ(m_view.GetItemTextWidth("肩書き1"), row.nWidth);
        CCardDesign design = m_view.GetDesign();
        design.layout.nWidth = row.nCardWidth;
        // Open() alters only the title's name in this design, so the row's card width is still
        // there when the dialog aligns.
        m_view.m_sheet.SetDesign(design);
        m_nUpdates = 0;
        CDialogDriver& d = Open();
        d.DoubleClickItem(D::IDC_ITEM_LIST, IndexOf("肩書き1"));
        d.Type(D::IDC_ITEM_Y, "7");
        const std::pair<int, int> kClicks[] = {{D::IDC_ITEM_CENTER, row.nCentre},
                                               {D::IDC_ITEM_RIGHT, row.nRight}};
        // Both buttons are pressed in one dialog, the second starting from the position the first
        // one stored. Each saves text and position and repaints once, which makes two updates.
        for (const auto& [nButton, nX] : kClicks) {
            d.Click(nButton);
            EXPECT_EQ(d.Text(D::IDC_ITEM_X), QString::number(nX));
            EXPECT_EQ(m_profile.Get("Default", "肩書き1xpos"), QString::number(nX));
            EXPECT_EQ(m_profile.Get("Default", "肩書き1ypos"), "7");
            EXPECT_EQ(m_profile.Get("Default", "肩書き1"), row.strText);
            // The mark must be lowered after each run, or the next alignment would be ignored.
            EXPECT_EQ(m_pDlg->m_bAligning, 0);
        }
        EXPECT_EQ(m_nUpdates, 2);
        EXPECT_TRUE(m_capture.m_records.empty());
        Close();
    }
}

// When the view cannot supply a device context the alignment gives up and leaves field, profile
// and view untouched. The raised mark has to come down on this path as well.
TEST_F(ItemInputDialog, AnUnmeasurableWidthChangesNothing) {
    SetItem("Default", "氏名1", "ABCDEFGHIJ", -20);
    // Ten failures use up the calls expected of the centring; the eleventh call, made by the right
    // alignment, gets a real device context.
    m_view.m_nFailures = 10;
    CDialogDriver& d = Open();
    d.Type(D::IDC_ITEM_X, "33");
    const QByteArray before = m_profile.ReadBytes();
    d.Click(D::IDC_ITEM_CENTER);
    EXPECT_EQ(m_view.m_nGetDC, 10);
    EXPECT_EQ(d.Text(D::IDC_ITEM_X), "33");
    EXPECT_EQ(m_profile.ReadBytes(), before);
    EXPECT_EQ(m_nUpdates, 0);
    EXPECT_EQ(m_pDlg->m_bAligning, 0);
    d.Click(D::IDC_ITEM_RIGHT); // measurable again
    EXPECT_EQ(d.Text(D::IDC_ITEM_X), "258");
    EXPECT_EQ(m_nUpdates, 1);
}

// Measuring can let another command in. The nested click must be ignored while m_bAligning is set,
// and the first alignment must finish as if nothing had happened.
TEST_F(ItemInputDialog, ASecondAlignmentWhileOneRunsDoesNothing) {
    SetItem("Default", "氏名1", "ABCDEFGHIJ", -20);
    CDialogDriver& d = Open();
    // The right alignment arrives while the centring measures.
    m_view.m_fnOnGetDC = [&] { d.Click(D::IDC_ITEM_RIGHT); };
    d.Click(D::IDC_ITEM_CENTER);
    // One call in total: the nested right alignment was turned away before it measured anything.
    EXPECT_EQ(m_view.m_nGetDC, 1);
    EXPECT_EQ(d.Text(D::IDC_ITEM_X), "129");
    EXPECT_EQ(m_profile.Get("Default", "氏名1xpos"), "129");
    EXPECT_EQ(m_nUpdates, 1);
    // Once the first alignment is over, the same button works again.
    d.Click(D::IDC_ITEM_RIGHT);
    EXPECT_EQ(d.Text(D::IDC_ITEM_X), "258");
}

// The two titles hold texts of different width for the same item. The dialog was opened on A and
// has to measure A's text, although the view has moved on to B.
TEST_F(ItemInputDialog, AlignmentMeasuresTheDialogsTitle) {
    m_profile.Set("Option", "CurTitle", "A");
    SetItem("A", "氏名1", "ABCDEFGHIJ", -20);
    SetItem("B", "氏名1", "ABCDE", -20);
    CDialogDriver& d = Open();
    // The current title changes elsewhere; the view follows it, the dialog stays on A.
    m_profile.Set("Option", "CurTitle", "B");
    m_view.m_sheet.ReadDesign();
    // A's text is 100 wide and gives 129; B's, 50 wide, would have given 154.
    d.Click(D::IDC_ITEM_CENTER);
    EXPECT_EQ(m_profile.Get("A", "氏名1xpos"), "129");
    EXPECT_EQ(m_profile.Get("B", "氏名1xpos"), std::nullopt);
    // Measuring another title's text must leave the view on its own title.
    EXPECT_EQ(m_view.GetDesign().title.strName, "B");
}

// However it is closed, the dialog frees itself, lowers the view's flag, asks for one repaint and
// drops unsaved input. Enter in a field acts like OK, and OK stores nothing here, since saving
// happens while editing.
TEST_F(ItemInputDialog, EveryWayOfClosingClearsTheFlagAndStoresNothing) {
    const struct {
        const char* pszCase;
        std::function<void(CDialogDriver&, CDialog&)> close;
    } kRows[] = {
        {"OK", [](CDialogDriver& d, CDialog&) { d.Click(IDOK); }},
        {"Cancel", [](CDialogDriver& d, CDialog&) { d.Click(IDCANCEL); }},
        {"Esc", [](CDialogDriver& d, CDialog&) { d.Key(Qt::Key_Escape, D::IDC_ITEM_X); }},
        {"Enter in X", [](CDialogDriver& d, CDialog&) { d.Key(Qt::Key_Return, D::IDC_ITEM_X); }},
        {"Enter in the text",
         [](CDialogDriver& d, CDialog&) { d.Key(Qt::Key_Enter, D::IDC_ITEM_CONTENT); }},
        {"window's close", [](CDialogDriver&, CDialog& dlg) { dlg.GetSafeHwnd()->close(); }},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.pszCase);
        m_profile.WriteBytes({});
        CDialogDriver& d = Open();
        // An unsaved position, which would show up in the profile if a way of closing saved the
        // item.
        d.Type(D::IDC_ITEM_X, "123");
        const QByteArray before = m_profile.ReadBytes();
        m_nUpdates = 0;
        QPointer<QWidget> pWnd = m_pDlg->GetSafeHwnd();
        row.close(d, *m_pDlg);
        EXPECT_TRUE(m_bFreed);
        EXPECT_EQ(m_view.IsItemDialogOpen(), 0);
        EXPECT_EQ(m_nUpdates, 1);
        EXPECT_EQ(m_profile.ReadBytes(), before);
        // The dialog object is gone at once, but its window waits for a deferred deletion, which
        // needs a push as no event loop is running.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(pWnd.isNull());
        // The row closed the dialog itself, so the fixture is readied by hand for the next Open().
        m_bFreed = false;
        m_pDlg = nullptr;
    }
}

// The limit is 259 bytes as CP932 counts them, not characters: 255 letters leave room for four
// more, or for two double-byte characters. Input that does not fit is cut at a whole character and
// beeps once per keystroke, paste or commit. What fits is stored, so the profile matches the
// field.
TEST_F(ItemInputDialog, TheTextHoldsNoMoreThanAProfileReadGivesBack) {
    const QString strA255(255, u'a');
    const struct {
        const char* pszCase;
        QString strBefore;
        int nCaret;
        std::function<void(QLineEdit*)> input;
        QString strAfter;
        int nBeeps; // one for each keystroke or paste the limit cut
    } kRows[] = {
        {"typed up to the end", strA255, 255,
         [](QLineEdit* p) {
             // 255 + 4 = 259, exactly full and still without a beep.
             for (int i = 0; i < 4; ++i)
                 QTest::sendKeyEvent(QTest::Click, p, Qt::Key_unknown, "b", Qt::NoModifier);
         },
         strA255 + "bbbb", 0},
        {"typed past the end", strA255, 255,
         [](QLineEdit* p) {
             // The first four fit; the other six are refused with a beep each.
             for (int i = 0; i < 10; ++i)
                 QTest::sendKeyEvent(QTest::Click, p, Qt::Key_unknown, "b", Qt::NoModifier);
         },
         strA255 + "bbbb", 6},
        {"a double-byte character that does not fit", strA255 + "bbb", 258,
         [](QLineEdit* p) {
             // At 258 bytes a two-byte character would make 260 and is refused, but a one-byte
             // letter still fits afterwards.
             QTest::sendKeyEvent(QTest::Click, p, Qt::Key_unknown, "あ", Qt::NoModifier);
             QTest::sendKeyEvent(QTest::Click, p, Qt::Key_unknown, "c", Qt::NoModifier);
         },
         strA255 + "bbbc", 1},
        {"input method commit", QString(100, u'漢'), 100,
         [](QLineEdit* p) {
             QInputMethodEvent commit;
             // 100 characters take 200 bytes, which leaves 59: room for 29 more at two bytes each.
             // The cut commit beeps once, not once per lost character.
             commit.setCommitString(QString(100, u'字'));
             QApplication::sendEvent(p, &commit);
         },
         QString(100, u'漢') + QString(29, u'字'), 1},
        {"paste in the middle", strA255, 2,
         [](QLineEdit* p) {
             // Four of the five letters fit. The pasted text is cut, and the text after the caret
             // is kept.
             QGuiApplication::clipboard()->setText("XYZWV");
             QTest::keyClick(p, Qt::Key_V, Qt::ControlModifier);
         },
         "aaXYZW" + QString(253, u'a'), 1},
        {"paste of several lines", "ab", 1,
         [](QLineEdit* p) {
             // Only the first line of the clipboard is taken. That is not a cut by the limit, so
             // there is no beep.
             QGuiApplication::clipboard()->setText("1\r\n2\n3");
             QTest::keyClick(p, Qt::Key_V, Qt::ControlModifier);
         },
         "a1b", 0},
        {"paste over a selection", strA255 + "bbbb", 0,
         [](QLineEdit* p) {
             // The ten selected letters free ten bytes, and half-width katakana take one byte
             // each, so ten of the twenty fit.
             p->setSelection(0, 10);
             QGuiApplication::clipboard()->setText(QString(20, u'ｶ'));
             QTest::keyClick(p, Qt::Key_V, Qt::ControlModifier);
         },
         QString(10, u'ｶ') + QString(245, u'a') + "bbbb", 1},
        {"a character outside CP932 counts four bytes", QString(256, u'a'), 256,
         [](QLineEdit* p) {
             // 256 + 4 would be 260, so the emoji is refused and the letter after it is accepted.
             QTest::sendKeyEvent(QTest::Click, p, Qt::Key_unknown, "😀", Qt::NoModifier);
             QTest::sendKeyEvent(QTest::Click, p, Qt::Key_unknown, "d", Qt::NoModifier);
         },
         QString(256, u'a') + "d", 1},
    };
    CDialogDriver& d = Open();
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.pszCase);
        QLineEdit* pEdit = Edit(D::IDC_ITEM_CONTENT);
        Replace(D::IDC_ITEM_CONTENT, row.strBefore);
        // Makes sure that the starting text itself was not cut, or the counts below would mean
        // something else.
        ASSERT_EQ(d.Text(D::IDC_ITEM_CONTENT), row.strBefore);
        pEdit->setFocus();
        pEdit->setCursorPosition(row.nCaret);
        // Filling the field is over, so from here the records belong to the row's own input.
        m_capture.m_records.clear();
        row.input(pEdit);
        EXPECT_EQ(m_capture.m_records, Beeps(row.nBeeps));
        EXPECT_EQ(d.Text(D::IDC_ITEM_CONTENT), row.strAfter);
        EXPECT_EQ(m_profile.Get("Default", "氏名1"), row.strAfter) << "stored as shown";
        EXPECT_EQ(GetAppProfile().GetProfileString("Default", "氏名1", {}),
                  d.Text(D::IDC_ITEM_CONTENT));
    }
    // The other stored fields keep to the same limit.
    d.DoubleClickItem(D::IDC_ITEM_LIST, IndexOf(kSerial));
    m_capture.m_records.clear();
    Replace(D::IDC_ITEM_SERIAL_MAX, QString(300, u'9'));
    // The cut at 259 characters loses the 5 and leaves blanks. These pass the bounds check, so the
    // two records expected below are both beeps from the limit.
    Replace(D::IDC_ITEM_Y, QString(300, u' ') + "5");
    d.Click(D::IDC_ITEM_UPDATE_VIEW);
    EXPECT_EQ(m_profile.Get("Default", "Max"), QString(259, u'9'));
    EXPECT_EQ(d.Text(D::IDC_ITEM_Y), QString(259, u' '));
    EXPECT_EQ(m_capture.m_records, Beeps(2));
}

// Goes through the view's own command, without the fixture, to check who frees the dialog: its own
// closing in the first half, the view's destruction in the second.
TEST(ItemInputDialogLifetime, TheViewsCommandOpensOneBesideTheViewFreedWithItsWindow) {
    CTempProfile profile;
    // On the heap, so that the view can be destroyed in the middle of the test.
    auto pView = std::make_unique<CZarvokView>();
    int nUpdates = 0;
    pView->SetUpdateAllViews([&] { ++nUpdates; });
    CEditorHooks hooks;
    hooks.fnCreateItemInput = CreateItemInputDialog;
    SetEditorHooks(hooks);
    // Finds the dialogs by title among the visible top-level windows, because the command hands no
    // pointer back.
    const auto windows = [] {
        std::vector<QWidget*> found;
        for (QWidget* p : QApplication::topLevelWidgets())
            if (p->isVisible() && p->windowTitle() == "項目入力")
                found.push_back(p);
        return found;
    };
    pView->OnInputItems();
    pView->OnInputItems(); // the flag keeps a second one away
    SetEditorHooks({});
    ASSERT_EQ(windows().size(), 1u);
    EXPECT_EQ(pView->IsItemDialogOpen(), 1);
    // The opening asks for one repaint; the second command, which opens nothing, asks for none.
    EXPECT_EQ(nUpdates, 1);
    QWidget* pWnd = windows()[0];
    EXPECT_EQ(pWnd->parentWidget(), pView.get());
    // The controls' object names are their IDs, and 2 is Cancel's.
    auto* pCancel = pWnd->findChild<QPushButton*>("2");
    ASSERT_NE(pCancel, nullptr);
    QTest::mouseClick(pCancel, Qt::LeftButton);
    EXPECT_EQ(pView->IsItemDialogOpen(), 0);
    EXPECT_EQ(nUpdates, 2);
    EXPECT_TRUE(windows().empty());

    // A dialog still open when its view goes is freed with its window.
    bool bFreed = false;
    auto* pDlg = new CProbeDlg(pView.get(), &bFreed);
    ASSERT_TRUE(pDlg->Create(pView.get()));
    // The window is a child of the view and goes with it, and the dialog goes with the window. The
    // test must not delete pDlg afterwards.
    pView.reset();
    EXPECT_TRUE(bFreed);
}

// Eight writers of the profile's, as many zarvok-profile set loops, keep the lock busy while
// 60 keys are typed into 内容 through the window's write path: every keystroke shows at once,
// all 60 are stored, and no message box comes up.
TEST_F(ItemInputDialog, TypingIsNeverLostToOtherWritersHoldingTheLock) {
    m_profile.Set("Default", "氏名1", "");
    QStringList failures;
    // Write-behind and its failure handler are settings of the shared application profile.
    // Restoring them in a destructor covers an ASSERT that leaves the test early, and the list the
    // handler writes to is declared first so that it lives longer.
    struct CWriteBehind {
        explicit CWriteBehind(QStringList* pFailures) {
            GetAppProfile().SetWriteFailureHandler(
                [pFailures](const QString& strWhy) { *pFailures << strWhy; });
            GetAppProfile().SetWriteBehind(true);
        }
        ~CWriteBehind() {
            GetAppProfile().SetWriteBehind(false);
            GetAppProfile().SetWriteFailureHandler({});
        }
    } writeBehind(&failures);
    constexpr int kWriters = 8;
    // Nine counters in shared memory, visible to the forked processes: one per writer for its last
    // stored number, and a ninth as the stop signal. Ordinary variables would be copied by fork()
    // and changes would not be seen across processes.
    auto* pLast = static_cast<std::atomic<int>*>(::mmap(nullptr, sizeof(std::atomic<int>) * 9,
                                                        PROT_READ | PROT_WRITE,
                                                        MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(pLast, MAP_FAILED);
    std::atomic<int>& bStop = pLast[kWriters];
    for (int i = 0; i <= kWriters; ++i)
        new (&pLast[i]) std::atomic<int>(0);
    // The writers end with the test, however it ends.
    struct CWriters {
        // Processes still listed here are killed and reaped when the test leaves early; a normal
        // run empties the list first.
        std::vector<pid_t> pids;
        ~CWriters() {
            for (const pid_t pid : pids) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
            }
        }
    } writers;
    for (int c = 0; c < kWriters; ++c) {
        // The child stays in its loop and leaves through _exit, so it does not run the parent's
        // destructors or go on with the tests.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            // Writes rising numbers until told to stop.
            for (int n = 1; !bStop; ++n) {
                // A fresh store each time, as a new process of the tool would be.
                CProfileStore store(m_profile.Path());
                // The counter moves only after a successful write, so at the end it must equal the
                // number found in the file.
                if (store.WriteProfileString(QString("W%1").arg(c), "n", QString::number(n)))
                    pLast[c] = n;
            }
            ::_exit(0);
        }
        writers.pids.push_back(pid);
    }
    // Under way before the first key.
    while (pLast[kWriters - 1] < 5)
        ::usleep(1000);

    CDialogDriver& d = Open();
    Q_UNUSED(d);
    QLineEdit* pEdit = Edit(D::IDC_ITEM_CONTENT);
    pEdit->setFocus();
    const QString strText = QStringLiteral(
        "山田太郎ABCDEFGHIJ東京都千代田区丸の内一丁目1234567890abcdefghijklmnopqrstuvw");
    ASSERT_EQ(strText.size(), 60);
    QString strSoFar;
    int nShown = 0;
    for (const QChar c : strText) {
        QTest::sendKeyEvent(QTest::Click, pEdit, Qt::Key_unknown, QString(c), Qt::NoModifier);
        strSoFar += c;
        // What the card paints from.
        nShown += m_profile.Get("Default", "氏名1") == strSoFar;
        // Gives queued events a turn between keys, as the window's event loop would.
        QCoreApplication::processEvents();
    }
    // Asked before the wait below, which empties the queue; it is used for the printed line, not
    // for a check.
    const bool bQueued = GetAppProfile().HasQueuedWrites();
    GetAppProfile().WaitForQueuedWrites();
    // Lets anything posted to this thread arrive before the failures are counted.
    QCoreApplication::processEvents();
    bStop = 1;
    for (const pid_t pid : writers.pids)
        ::waitpid(pid, nullptr, 0);
    // These processes have been reaped, so their numbers must not be signalled again by the
    // destructor.
    writers.pids.clear();

    EXPECT_EQ(nShown, 60);
    EXPECT_EQ(pEdit->text(), strText);
    // A new store reads the file itself, so values that are merely queued in the application's
    // profile cannot pass for stored ones.
    CProfileStore fresh(m_profile.Path());
    EXPECT_EQ(fresh.GetProfileString("Default", "氏名1", ""), strText) << "60 of 60 stored";
    // The other side of the promise: the dialog's writes must not have overwritten those of the
    // eight writers either.
    for (int c = 0; c < kWriters; ++c)
        EXPECT_EQ(fresh.GetProfileInt(QString("W%1").arg(c), "n", 0), int(pLast[c])) << c;
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
    EXPECT_TRUE(m_capture.m_records.empty());
    std::printf(
        "[ typing   ] 60 keys among %d writers: %d queued writes by the window's thread%s\n",
        kWriters, GetAppProfile().GetQueuedWriteCount(),
        bQueued ? ", still queued after the last key" : "");
    ::munmap(pLast, sizeof(std::atomic<int>) * 9);
}

// A lock held for longer than the timeout is a real failure: reported once, in Japanese words
// by the window, and the queued values are not written behind the user's back later.
TEST_F(ItemInputDialog, ALockHeldForLongIsReportedOnce) {
    m_profile.Set("Default", "氏名1", "old");
    // Opened without O_CREAT, so the lock file has to exist already; the write just above makes
    // use of it.
    const int nLock =
        ::open(QFile::encodeName(m_profile.Dir() + "/.zarvok.ini.lock").constData(), O_RDWR);
    ASSERT_GE(nLock, 0);
    // An flock belongs to the open file, not to the process, so it also shuts out the profile's
    // own opening of the lock file within this process.
    ASSERT_EQ(::flock(nLock, LOCK_EX), 0);
    QStringList failures;
    // Short, so that the wait runs out quickly; the test puts 10000 back at the end.
    GetAppProfile().SetLockTimeout(std::chrono::milliseconds(300));
    GetAppProfile().SetWriteFailureHandler([&](const QString& strWhy) { failures << strWhy; });
    GetAppProfile().SetWriteBehind(true);
    CDialogDriver& d = Open();
    Q_UNUSED(d);
    QLineEdit* pEdit = Edit(D::IDC_ITEM_CONTENT);
    pEdit->setFocus();
    pEdit->selectAll();
    for (const QChar c : QStringLiteral("新しい"))
        QTest::sendKeyEvent(QTest::Click, pEdit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    // Shown at once although not yet written.
    EXPECT_EQ(m_profile.Get("Default", "氏名1"), "新しい");
    // The keys must not wait for the lock: the values are queued, and no failure has been reported
    // at this point.
    EXPECT_TRUE(failures.isEmpty());
    GetAppProfile().WaitForQueuedWrites();
    QCoreApplication::processEvents();
    // Three keystrokes queued writes, but the user is told once.
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(GetAppProfile().GetLastFailure().eKind, CWriteFailure::Locked);
    EXPECT_EQ(pEdit->text(), "新しい") << "what was typed stays in the field";
    // The file still has its old bytes, with the key in CP932 and CRLF line ends, so the failed
    // writes left no trace.
    EXPECT_EQ(m_profile.ReadBytes(),
              "[Default]\r\n" + Cp932::Encode(QStringLiteral("氏名1")) + "=old\r\n");
    // Free again: the next key stores the whole field.
    ::close(nLock);
    // Closing the descriptor released the lock. A single new key is enough to store 新しい! whole,
    // because a save writes the field's full text and not just the change.
    QTest::sendKeyEvent(QTest::Click, pEdit, Qt::Key_unknown, "!", Qt::NoModifier);
    GetAppProfile().WaitForQueuedWrites();
    QCoreApplication::processEvents();
    // The application's profile is shared by the tests, so its mode, handler and timeout are set
    // back; the handler also refers to a local list.
    GetAppProfile().SetWriteBehind(false);
    GetAppProfile().SetWriteFailureHandler({});
    GetAppProfile().SetLockTimeout(std::chrono::milliseconds(10000));
    EXPECT_EQ(CProfileStore(m_profile.Path()).GetProfileString("Default", "氏名1", ""), "新しい!");
    // The later success adds no second report.
    EXPECT_EQ(failures.size(), 1);
}

} // namespace
