// The main window: caption, command states, toolbar, status bar, accelerators, right-button menu.
#include "AppFixture.h"

#include "platform/AcceleratorTable.h"
#include "platform/Document.h"
#include "platform/FrameworkIds.h"
#include "platform/LockKeys.h"
#include "platform/MenuBuilder.h"
#include "platform/StatusBar.h"
#include "platform/ToolBar.h"
#include "res/Resource.h"
#include "res/ResourceIds.h"
#include "settings/ProfileStore.h"

#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QSignalSpy>
#include <QTimer>

namespace {

// Every command of the menus, the toolbar and the accelerators, and whether it is enabled with
// the item dialog closed and open.
struct CCommandState {
    int nID;
    bool bClosed;
    bool bOpen;
};
// The tests of the direct query, the menus, the toolbar and the accelerators share these rows, so
// a command added to one of those places needs a row here. The values hold for a fresh profile
// with no picture on the clipboard.
const CCommandState kCommands[] = {
    // The profile changes under the item dialog only while it is closed; 上書き保存 only waits
    // for the writes.
    {ID_FILE_NEW, true, false},
    {ID_FILE_OPEN, true, false},
    {ID_FILE_SAVE, true, true},
    {ID_FILE_SAVE_AS, true, false},
    {ID_FILE_PRINT, true, false},
    {ID_FILE_PRINT_PREVIEW, true, true},
    {ID_FILE_PRINT_SETUP, true, true},
    // The recent-file list is empty on a fresh profile.
    {ID_FILE_MRU_FILE1, false, false},
    {ID_APP_EXIT, true, true},
    // Live once the history holds a step; at start it holds none.
    {ID_EDIT_UNDO, false, false},
    {ID_EDIT_REDO, false, false},
    {ID_EDIT_CUT, false, false},
    // The card on the clipboard, the item dialog open or not; pasting needs a picture there.
    {ID_EDIT_COPY, true, true},
    {ID_EDIT_PASTE, false, false},
    {ID_INPUT_ITEMS, true, false},
    {ID_INPUT_MULTIPLE, true, false},
    {ID_INPUT_SPECIAL, true, true},
    // Added to the menu: the title's QR code, as modal as 特別指定.
    {ID_INPUT_QR, true, true},
    // Added to the menu: enabled only while the window shows a list's person.
    {ID_INPUT_MERGE_OFF, false, false},
    {ID_OPTIONS, true, true},
    {ID_VIEW_TOOLBAR, true, true},
    {ID_VIEW_STATUS_BAR, true, true},
    // A job of one page has no other.
    {ID_VIEW_PREV_PAGE, false, false},
    {ID_VIEW_NEXT_PAGE, false, false},
    {ID_HELP_INDEX, true, true},
    {ID_APP_ABOUT, true, true},
    {ID_NEXT_PANE, false, false},
    {ID_PREV_PANE, false, false},
};

bool Expected(int nID, bool bOpen) {
    for (const CCommandState& c : kCommands) {
        if (c.nID == nID)
            return bOpen ? c.bOpen : c.bClosed;
    }
    // A missing row is a non-fatal failure, because gtest's ASSERT macros cannot be used in a
    // function that returns a value. The caller goes on with false.
    ADD_FAILURE() << "command " << nID << " is not in the table";
    return false;
}

TEST_F(AppTest, CaptionIsTheDocumentTitleADashAndTheWindowTitle) {
    Start();
    EXPECT_EQ(Frame()->GetActiveDocument()->GetTitle(), "Zarvok");
    EXPECT_EQ(Frame()->windowTitle(), "Zarvok - 名刺印刷ソフト Zarvok");
    EXPECT_FALSE(Frame()->windowIcon().isNull());
    EXPECT_TRUE(Frame()->isVisible());
}

TEST_F(AppTest, FirstStartShowsTheDefaultSheet) {
    Start();
    EXPECT_EQ(View()->GetDesign().title.strName, "Default");
    EXPECT_EQ(View()->GetDesign().layout.nWidth, 358);
    EXPECT_EQ(View()->GetDesign().layout.nHeight, 216);
    EXPECT_EQ(View()->GetTotalSize(), (CSize{760, 1195}));
    // Checked after Start(), so a default written to the profile during startup would fail here.
    EXPECT_FALSE(QFile::exists(m_profile.Path())) << "starting writes nothing";
}

TEST_F(AppTest, CommandStatesWithTheItemDialogClosedAndOpen) {
    Start();
    for (int bOpen = 0; bOpen <= 1; ++bOpen) {
        // This sets the view's flag for the item dialog; the test opens no dialog, so nothing
        // blocks the loop.
        View()->SetItemDialogOpen(bOpen);
        for (const CCommandState& c : kCommands)
            EXPECT_EQ(Frame()->IsCommandEnabled(c.nID), bOpen ? c.bOpen : c.bClosed)
                << "command " << c.nID << " dialog open " << bOpen;
    }
}

TEST_F(AppTest, MenusShowTheStatesAsTheyOpen) {
    Start();
    for (int bOpen = 0; bOpen <= 1; ++bOpen) {
        View()->SetItemDialogOpen(bOpen);
        int nItems = 0;
        for (QMenu* pMenu : CMenuBuilder::AllMenus(Frame()->GetMenu())) {
            // Emitting Qt's signal by hand stands in for opening the menu. The states are compared
            // straight afterwards, with no popup on the screen.
            Q_EMIT pMenu->aboutToShow();
            for (QAction* pAction : pMenu->actions()) {
                // Id 0 marks an action that carries no command, and such actions are left out of
                // the count.
                if (const int nID = CMenuBuilder::CommandId(pAction)) {
                    EXPECT_EQ(pAction->isEnabled(), Expected(nID, bOpen)) << nID;
                    ++nItems;
                }
            }
        }
        // The table has 28 rows. ID_OPTIONS sits on the bar itself and the two pane commands have
        // no menu item, which leaves 25. The count also keeps the loop from passing on empty
        // menus.
        EXPECT_EQ(nItems, 25);
    }
    // The bar's own command.
    EXPECT_TRUE(Frame()->IsCommandEnabled(ID_OPTIONS));
}

TEST_F(AppTest, ToolbarSlotsAndStates) {
    Start();
    // 0 stands for a separator. The order matters, since the whole list is compared with the
    // bar's.
    const std::vector<int> slots = {ID_FILE_NEW,       ID_FILE_OPEN,
                                    ID_FILE_SAVE,      0,
                                    ID_EDIT_CUT,       ID_EDIT_COPY,
                                    ID_EDIT_PASTE,     0,
                                    ID_FILE_PRINT,     0,
                                    ID_INPUT_ITEMS,    ID_VIEW_PREV_PAGE,
                                    ID_VIEW_NEXT_PAGE, 0,
                                    ID_APP_ABOUT};
    CToolBar* pBar = Frame()->GetToolBar();
    EXPECT_EQ(pBar->GetButtonIds(), slots);
    // A separator is a QAction too: 11 buttons and 4 separators make 15.
    EXPECT_EQ(pBar->actions().size(), 15);
    for (int bOpen = 0; bOpen <= 1; ++bOpen) {
        View()->SetItemDialogOpen(bOpen);
        // Changing the flag does not refresh the buttons by itself, so the idle update is run
        // before their states are read.
        Frame()->OnIdleUpdateCmdUI();
        for (int nID : slots) {
            if (nID == 0)
                continue;
            QAction* pAction = pBar->GetButtonAction(nID);
            ASSERT_NE(pAction, nullptr);
            EXPECT_FALSE(pAction->icon().isNull());
            EXPECT_EQ(pAction->isEnabled(), Expected(nID, bOpen)) << nID << " open " << bOpen;
        }
    }
}

// Nothing polls the handlers: the next key in the window brings the bar up to date, before the
// key could reach a shortcut.
TEST_F(AppTest, TheToolbarFollowsAStateChangeAtTheNextKey) {
    Start();
    QAction* pInput = Frame()->GetToolBar()->GetButtonAction(ID_INPUT_ITEMS);
    // The button has to start enabled, or the check at the end would prove nothing.
    ASSERT_TRUE(pInput->isEnabled());
    View()->SetItemDialogOpen(1);
    // A plain A is no accelerator, so the refresh comes from the key press itself and not from a
    // command it sends.
    QTest::keyClick(View(), Qt::Key_A);
    EXPECT_FALSE(pInput->isEnabled());
}

TEST_F(AppTest, ADisabledCommandIsNotDeliveredByAnyRoute) {
    Start();
    int nDialogs = 0;
    // Returning false declines the print dialog, so the test counts requests without starting a
    // job.
    CView::SetPrintDialogHandler([&](CPrintInfo*) {
        ++nDialogs;
        return false;
    });
    View()->SetItemDialogOpen(1);
    EXPECT_FALSE(Frame()->SendCommand(ID_FILE_PRINT));
    // No idle update has run since the flag changed, so the button may still be enabled. The
    // command must then be stopped by its own state and not by the look of the button.
    Frame()->GetToolBar()->GetButtonAction(ID_FILE_PRINT)->trigger();
    EXPECT_EQ(nDialogs, 0);
    View()->SetItemDialogOpen(0);
    // The same trigger gets through once the flag is cleared, which shows that the zero above came
    // from the disabled state and not from a dead button.
    Frame()->GetToolBar()->GetButtonAction(ID_FILE_PRINT)->trigger();
    EXPECT_EQ(nDialogs, 1);
}

TEST_F(AppTest, AcceleratorsSendOnlyEnabledCommands) {
    Start();
    CAcceleratorTable table;
    QString strError;
    ASSERT_TRUE(table.Load(IDR_MAINFRAME, &strError)) << qPrintable(strError);
    // The comparison goes by index, so the order of the table is part of what is expected. Several
    // commands have two keys, such as Ctrl+Z and Alt+Backspace for undo.
    const std::vector<std::pair<QString, int>> expected = {
        {"Ctrl+N", ID_FILE_NEW},       {"Ctrl+O", ID_FILE_OPEN},   {"Ctrl+S", ID_FILE_SAVE},
        {"Ctrl+P", ID_FILE_PRINT},     {"Ctrl+Z", ID_EDIT_UNDO},   {"Ctrl+X", ID_EDIT_CUT},
        {"Ctrl+C", ID_EDIT_COPY},      {"Ctrl+V", ID_EDIT_PASTE},  {"Alt+Backspace", ID_EDIT_UNDO},
        {"Shift+Del", ID_EDIT_CUT},    {"Ctrl+Ins", ID_EDIT_COPY}, {"Shift+Ins", ID_EDIT_PASTE},
        {"F6", ID_NEXT_PANE},          {"Shift+F6", ID_PREV_PANE}, {"PgUp", ID_VIEW_PREV_PAGE},
        {"PgDown", ID_VIEW_NEXT_PAGE}, {"Ctrl+Y", ID_EDIT_REDO},   {"Ctrl+Shift+Z", ID_EDIT_REDO},
    };
    // The sizes must agree before the loop below indexes both lists.
    ASSERT_EQ(table.Entries().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // PortableText gives the same key names on every platform and in every language.
        EXPECT_EQ(table.Entries()[i].key.toString(QKeySequence::PortableText), expected[i].first);
        EXPECT_EQ(table.Entries()[i].nID, expected[i].second);
    }

    // Ctrl+P is enabled in the first round; declining here keeps it from printing.
    CView::SetPrintDialogHandler([](CPrintInfo*) { return false; });
    // The picture dialog that pasting the copied card opens is closed at once.
    int nDialogs = 0;
    CDialog::SetModalHook([&](CDialog&) { ++nDialogs; });
    QSignalSpy spy(Frame(), &CFrameWnd::commandSent);
    for (int bOpen = 0; bOpen <= 1; ++bOpen) {
        View()->SetItemDialogOpen(bOpen);
        // The clipboard and bCopied start each round in agreement: nothing copied, so nothing to
        // paste.
        QGuiApplication::clipboard()->clear();
        bool bCopied = false;
        for (const CAcceleratorTable::CEntry& entry : table.Entries()) {
            // The spy is emptied for each key, so a count of 1 can only come from the key pressed
            // next.
            spy.clear();
            const QKeyCombination key = entry.key[0];
            QTest::keyClick(View(), key.key(), key.keyboardModifiers());
            // True only if the key sent exactly one command and it was the one in the table.
            const bool bSent = spy.count() == 1 && spy.at(0).at(0).toInt() == entry.nID;
            // Ctrl+C comes before the keys that paste.
            const bool bExpected =
                entry.nID == ID_EDIT_PASTE ? bCopied : Expected(entry.nID, bOpen);
            // Paste is judged by bCopied and not by its table row: the row says disabled, but the
            // card that Ctrl+C copies is a picture, so Ctrl+V and Shift+Ins work from then on.
            EXPECT_EQ(bSent, bExpected) << qPrintable(entry.key.toString()) << " open " << bOpen;
            // Catches a key that sends two commands, which bSent alone would report as not sent.
            EXPECT_LE(spy.count(), 1);
            bCopied = bCopied || (bSent && entry.nID == ID_EDIT_COPY);
        }
    }
    // The hook holds a reference to the local nDialogs, so it is removed before the test returns.
    CDialog::SetModalHook({});
    QGuiApplication::clipboard()->clear();
    // Two paste keys in each of two rounds give 4, so the other keys, Ctrl+O included, brought no
    // dialog to this hook.
    EXPECT_EQ(nDialogs, 4) << "Ctrl+V and Shift+Ins, twice";
    EXPECT_EQ(Frame()->windowTitle(), "Zarvok - 名刺印刷ソフト Zarvok") << "nothing was opened";
}

TEST_F(AppTest, StatusBarPanesAndPrompts) {
    Start();
    CStatusBar* pBar = Frame()->GetStatusBar();
    ASSERT_EQ(pBar->GetCount(), 5);
    EXPECT_EQ(pBar->GetItemID(0), ID_SEPARATOR);
    // Added: the page the window shows.
    EXPECT_EQ(pBar->GetItemID(1), ID_INDICATOR_PAGE);
    EXPECT_EQ(pBar->GetItemID(2), ID_INDICATOR_CAPS);
    EXPECT_EQ(pBar->GetItemID(3), ID_INDICATOR_NUM);
    EXPECT_EQ(pBar->GetItemID(4), ID_INDICATOR_SCRL);
    EXPECT_EQ(LoadResString(ID_INDICATOR_CAPS), "CAP");
    EXPECT_EQ(LoadResString(ID_INDICATOR_NUM), "NUM");
    EXPECT_EQ(LoadResString(ID_INDICATOR_SCRL), "SCRL");
    const QString strIdle = LoadResString(AFX_IDS_IDLEMESSAGE);
    EXPECT_FALSE(strIdle.isEmpty());
    EXPECT_EQ(Frame()->GetMessageText(), strIdle);
    Frame()->OnIdleUpdateCmdUI();
    // Panes 2 to 4 are the lock indicators. Where the locks can be read their text depends on the
    // keyboard, so it is checked only where they cannot.
    if (!CLockKeys::IsReadable()) {
        // Nothing tells the locks here: the indicators stay blank.
        for (int i = 2; i < 5; ++i)
            EXPECT_EQ(pBar->GetPaneText(i), "");
    }
    EXPECT_EQ(pBar->GetPaneText(1), "ﾍﾟｰｼﾞ 1 / 1");

    // The ids are written as numbers, so a command that is renumbered fails the lookup below even
    // if its constant keeps its name.
    const std::vector<std::pair<int, const char*>> prompts = {
        {57600, "新規にﾌｧｲﾙを作成"},
        {57601, "保存されているﾌｧｲﾙを開く"},
        {57603, "作業中のﾌｧｲﾙを上書きして保存"},
        {57604, "作業中のﾌｧｲﾙを新しい名前で保存"},
        {57606, "ﾌﾟﾘﾝﾀと印刷の設定変更"},
        {57607, "作業中の文書を印刷"},
        {57608, "ﾍﾟｰｼﾞ全体を表示して印刷前に確認"},
        {57616, "この文書を開く"},
        {57665, "ZARVOK を終了し、文書の保存を確認"},
        {57643, "直前に行った動作を戻す"},
        {57644, "元に戻した動作をやり直す"},
        {57635, "選択した範囲を切り取ってｸﾘｯﾌﾟﾎﾞｰﾄﾞに保存"},
        // Copy and paste say what they do here.
        {57634, "ﾏｳｽﾎﾟｲﾝﾀの下の名刺 (なければ最初の名刺) を画像としてｸﾘｯﾌﾟﾎﾞｰﾄﾞにｺﾋﾟｰ"},
        {57637, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞの画像を今のﾀｲﾄﾙの画像として貼り付け (画像指定が開きます)"},
        {32768, "項目の入力をします"},
        {32770, "複数人分のデータを入力します"},
        {32773, "特殊指定です。"},
        {32774, "複数種類の一覧を使わず、タイトルの内容で表示します"},
        {32790, "タイトルの QR コードの形式、内容、位置と大きさを設定します"},
        {59392, "ﾂｰﾙﾊﾞｰの表示または非表示"},
        {59393, "ｽﾃｰﾀｽﾊﾞｰの表示または非表示"},
        {32771, "前のページへ"},
        {32772, "次のページへ"},
        {57666, "ﾍﾙﾌﾟの目次を表示します"},
        {57664, "ﾌﾟﾛｸﾞﾗﾑ情報､ﾊﾞｰｼﾞｮﾝ､版権の表示"},
    };
    int nChecked = 0;
    for (QMenu* pMenu : CMenuBuilder::AllMenus(Frame()->GetMenu())) {
        for (QAction* pAction : pMenu->actions()) {
            const int nID = CMenuBuilder::CommandId(pAction);
            if (!nID)
                continue;
            // The signal is emitted by hand, so the prompt is tested without moving the mouse.
            Q_EMIT pMenu->hovered(pAction);
            auto it = std::find_if(prompts.begin(), prompts.end(),
                                   [&](const auto& p) { return p.first == nID; });
            // An id without a prompt ends the test here, before the end iterator is dereferenced
            // below.
            ASSERT_NE(it, prompts.end()) << nID;
            EXPECT_EQ(Frame()->GetMessageText(), QString::fromUtf8(it->second)) << nID;
            ++nChecked;
        }
        // Closing a menu must bring back the idle message, or the last item's prompt would stay in
        // the bar.
        Q_EMIT pMenu->aboutToHide();
        EXPECT_EQ(Frame()->GetMessageText(), strIdle);
    }
    // Both sides are 25. Together with the lookup above, this notices a prompt whose menu item has
    // gone.
    EXPECT_EQ(nChecked, int(prompts.size()));
    // ｵﾌﾟｼｮﾝ on the bar itself.
    for (QAction* pAction : Frame()->GetMenu()->actions()) {
        // The command sits on the bar and in no menu, so the loop above does not meet it and the
        // signal has to come from the bar.
        if (CMenuBuilder::CommandId(pAction) == ID_OPTIONS)
            Q_EMIT Frame()->GetMenu()->hovered(pAction);
    }
    EXPECT_EQ(Frame()->GetMessageText(), "オプション設定");
    // A toolbar button under the cursor shows its prompt too.
    Q_EMIT Frame()->GetToolBar()->GetButtonAction(ID_FILE_PRINT)->hovered();
    EXPECT_EQ(Frame()->GetMessageText(), "作業中の文書を印刷");
}

TEST_F(AppTest, ViewMenuHidesAndShowsTheBars) {
    Start();
    EXPECT_TRUE(Frame()->GetToolBar()->isVisible());
    // A CCmdUI carries the answer of one query. A second object is used after the toggle, so the
    // check mark read there cannot be left over from this one.
    CCmdUI state(ID_VIEW_TOOLBAR);
    Frame()->UpdateCmdUI(&state);
    EXPECT_EQ(state.m_nCheck, 1);
    EXPECT_TRUE(Frame()->SendCommand(ID_VIEW_TOOLBAR));
    EXPECT_FALSE(Frame()->GetToolBar()->isVisible());
    CCmdUI after(ID_VIEW_TOOLBAR);
    Frame()->UpdateCmdUI(&after);
    EXPECT_EQ(after.m_nCheck, 0);
    EXPECT_TRUE(Frame()->SendCommand(ID_VIEW_STATUS_BAR));
    EXPECT_FALSE(Frame()->GetStatusBar()->isVisible());
    EXPECT_TRUE(Frame()->SendCommand(ID_VIEW_STATUS_BAR));
    EXPECT_TRUE(Frame()->GetStatusBar()->isVisible());
}

// The right-button menu as it shows: each item's text and whether it is enabled.
std::vector<std::pair<QString, bool>> RightButtonMenu(CZarvokView* pView) {
    std::vector<std::pair<QString, bool>> items;
    // The click below does not return while the menu is open. The timer is therefore set first and
    // fires inside the menu's own event loop, where it reads the items and closes the menu.
    QTimer::singleShot(0, [&] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Without a popup the list stays empty, and the caller's comparison fails.
        if (!pMenu)
            return;
        for (QAction* pAction : pMenu->actions())
            items.emplace_back(pAction->text(), pAction->isEnabled());
        pMenu->close();
    });
    // The click goes to the viewport because a scroll area receives its mouse events there.
    QTest::mouseClick(pView->viewport(), Qt::RightButton, {}, QPoint(40, 30));
    return items;
}

TEST_F(AppTest, RightButtonMenu) {
    Start();
    using Items = std::vector<std::pair<QString, bool>>;
    EXPECT_EQ(RightButtonMenu(View()), (Items{{"入力", true}, {"ｵﾌﾟｼｮﾝ", true}, {"印刷", true}}));
    View()->SetItemDialogOpen(1);
    // With the item dialog open, 入力 and 印刷 stay in the menu but are disabled; only ｵﾌﾟｼｮﾝ can
    // still be chosen.
    EXPECT_EQ(RightButtonMenu(View()), (Items{{"入力", false}, {"ｵﾌﾟｼｮﾝ", true}, {"印刷", false}}));
}

TEST_F(AppTest, RightButtonMenuChoiceArrivesAsACommand) {
    Start();
    int nDialogs = 0;
    CView::SetPrintDialogHandler([&](CPrintInfo*) {
        ++nDialogs;
        return false;
    });
    QSignalSpy spy(Frame(), &CFrameWnd::commandSent);
    QTimer::singleShot(0, [] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // The size is checked before index 2, which is 印刷, the last of the three items.
        if (pMenu && pMenu->actions().size() == 3)
            pMenu->actions().at(2)->trigger();
        // The menu is closed even if its items were not as expected, since the click below would
        // otherwise wait for good.
        if (pMenu)
            pMenu->close();
    });
    QTest::mouseClick(View()->viewport(), Qt::RightButton, {}, QPoint(40, 30));
    // The test stops here if no command arrived, because the next line reads the first signal.
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), ID_FILE_PRINT);
    EXPECT_EQ(nDialogs, 1);
}

TEST_F(AppTest, DialogsAreLightGrey) {
    Start();
    QDialog dlg;
    // Qt polishes a widget when it is first shown. Forcing it here lets the palette be read
    // without showing the dialog.
    dlg.ensurePolished();
    EXPECT_EQ(dlg.palette().color(QPalette::Window), QColor(192, 192, 192));
    EXPECT_EQ(dlg.palette().color(QPalette::WindowText), QColor(0, 0, 0));
}

TEST_F(AppTest, QtDialogsSpeakJapanese) {
    Start();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "キャンセル");
    // translate() returns the source text when it finds no translation, so a different result
    // shows that one is loaded, whatever its wording.
    EXPECT_NE(QCoreApplication::translate("QPrintDialog", "Print"), "Print");
}

TEST_F(AppTest, PrintSetupShowsThePageSetupOfThePrinter) {
    Start();
    QPrinter* pDialogPrinter = nullptr;
    // The command below blocks in the modal dialog, so the timer that closes it has to be set
    // beforehand.
    QTimer::singleShot(0, [&] {
        auto* pDialog = qobject_cast<QPageSetupDialog*>(QApplication::activeModalWidget());
        if (!pDialog)
            return;
        pDialogPrinter = pDialog->printer();
        pDialog->reject();
    });
    // The command counts as handled even though the dialog is rejected.
    EXPECT_TRUE(Frame()->SendCommand(ID_FILE_PRINT_SETUP));
    // The pointers must be equal: the dialog edits the application's own printer, not a copy. If
    // no dialog appeared, the pointer is still null and this fails.
    EXPECT_EQ(pDialogPrinter, m_pApp->GetPrinter());
}

TEST_F(AppTest, PreviewPagesComeFromTheProfile) {
    // Set before Start(), because the number is taken from the profile as the program starts.
    m_profile.Set("Settings", "PreviewPages", "2");
    Start();
    EXPECT_EQ(m_pApp->m_nNumPreviewPages, 2);
}

// A profile that cannot be written is reported in a message box with the reason, once for a
// run of failed writes.
TEST_F(AppTest, AFailedProfileWriteIsReportedWithItsReason) {
    ASSERT_TRUE(QDir().mkpath(m_profile.Path())); // a directory where the file should be
    Start();
    EXPECT_FALSE(GetAppProfile().WriteProfileString("Default", "Item1", "x"));
    // The second write fails as well but adds no message; the check below finds just one.
    EXPECT_FALSE(GetAppProfile().WriteProfileString("Default", "Item2", "y"));
    ASSERT_EQ(m_pApp->m_messages.size(), 1);
    const QString strMessage = m_pApp->m_messages.front();
    EXPECT_TRUE(strMessage.startsWith("設定ファイルに書き込めません。\n"))
        << strMessage.toStdString();
    // The message must go on after its first line, where the reason stands.
    EXPECT_GT(strMessage.size(), QString("設定ファイルに書き込めません。\n").size());
    EXPECT_EQ(strMessage, "設定ファイルに書き込めません。\n" + m_profile.Path() +
                              " はファイルではありません(同じ名前のフォルダなどがあります)。");
}

} // namespace
