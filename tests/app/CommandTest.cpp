// Commands as shared actions: one action per command for the menu bar, the toolbar, the
// right-button menu and the keys, and update handlers that run when their answer can change,
// never on a timer.
#include "AppFixture.h"

#include "platform/AcceleratorTable.h"
#include "platform/CommandActions.h"
#include "platform/FrameworkIds.h"
#include "platform/LockKeys.h"
#include "platform/MenuBuilder.h"
#include "platform/StatusBar.h"
#include "platform/ToolBar.h"
#include "res/ResourceIds.h"

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QProxyStyle>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolTip>

namespace {

// Counts the update handlers asked: every request that no earlier target answered reaches the
// application last, so the commands of the edit menu (no handler anywhere) come through here on
// every update.
class CCountingApp : public CTestApp {
public:
    int m_nUpdates = 0;
    bool OnCmdMsg(int nID, int nCode, CCmdUI* pCmdUI) override {
        if (nCode == CN_UPDATE_COMMAND_UI)
            ++m_nUpdates;
        return CTestApp::OnCmdMsg(nID, nCode, pCmdUI);
    }
};

class CommandTest : public AppTest {
protected:
    void TearDown() override {
        CLockKeys::SetReader({});
        CLockKeys::Refresh();
        CView::SetPrintDialogHandler({});
        AppTest::TearDown();
    }
    void StartCounting() {
        auto pApp = std::make_unique<CCountingApp>();
        m_pCounting = pApp.get();
        m_pApp = std::move(pApp);
        ASSERT_TRUE(m_pApp->InitInstance());
        ASSERT_NE(Frame(), nullptr);
        QApplication::setActiveWindow(Frame());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Frame()));
    }
    QAction* MenuAction(int nID) const {
        for (QMenu* pMenu : CMenuBuilder::AllMenus(Frame()->GetMenu())) {
            for (QAction* pAction : pMenu->actions()) {
                if (CMenuBuilder::CommandId(pAction) == nID)
                    return pAction;
            }
        }
        return nullptr;
    }
    QWidget* ItemDialog() const {
        for (QWidget* pWindow : QApplication::topLevelWidgets()) {
            if (pWindow->isVisible() && pWindow->windowTitle() == "項目入力")
                return pWindow;
        }
        return nullptr;
    }

    CCountingApp* m_pCounting = nullptr;
};

// Runs fnWhileOpen on the right-button menu as it shows, then closes it.
void WithRightButtonMenu(CZarvokView* pView, const std::function<void(QMenu*)>& fnWhileOpen) {
    bool bShown = false;
    QTimer::singleShot(0, [&] {
        auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!pMenu)
            return;
        bShown = true;
        fnWhileOpen(pMenu);
        pMenu->close();
    });
    QTest::mouseClick(pView->viewport(), Qt::RightButton, {}, QPoint(40, 30));
    EXPECT_TRUE(bShown);
}

TEST_F(CommandTest, OneActionServesTheMenuTheToolbarThePopupAndTheKey) {
    Start();
    QAction* pPrint = Frame()->GetCommandActions()->FindAction(ID_FILE_PRINT);
    ASSERT_NE(pPrint, nullptr);
    EXPECT_EQ(MenuAction(ID_FILE_PRINT), pPrint);
    EXPECT_EQ(Frame()->GetToolBar()->GetButtonAction(ID_FILE_PRINT), pPrint);
    EXPECT_EQ(pPrint->shortcuts(), QList<QKeySequence>({QKeySequence("Ctrl+P")}));
    // The menu shows the shortcut text of the menu resource, nothing added.
    EXPECT_EQ(pPrint->text(), "印刷(&P)...\tCtrl+P");
    QList<QAction*> popupActions;
    WithRightButtonMenu(View(), [&](QMenu* pMenu) { popupActions = pMenu->actions(); });
    ASSERT_EQ(popupActions.size(), 3);
    EXPECT_EQ(popupActions.at(0), Frame()->GetCommandActions()->FindAction(ID_INPUT_ITEMS));
    EXPECT_EQ(popupActions.at(1), Frame()->GetCommandActions()->FindAction(ID_OPTIONS));
    EXPECT_EQ(popupActions.at(2), pPrint);
    EXPECT_EQ(Frame()->GetToolBar()->GetButtonAction(ID_INPUT_ITEMS), popupActions.at(0));
    EXPECT_EQ(MenuAction(ID_INPUT_ITEMS), popupActions.at(0));
}

// Every key of the accelerator table is a shortcut of its command's action, also the keys that
// no menu item shows; no action has a key the table does not give it.
TEST_F(CommandTest, TheAcceleratorKeysAreTheActionsShortcuts) {
    Start();
    CAcceleratorTable table;
    QString strError;
    ASSERT_TRUE(table.Load(IDR_MAINFRAME, &strError)) << qPrintable(strError);
    std::map<int, QList<QKeySequence>> expected;
    for (const CAcceleratorTable::CEntry& entry : table.Entries())
        expected[entry.nID].append(entry.key);
    EXPECT_EQ(expected[ID_EDIT_UNDO],
              QList<QKeySequence>({QKeySequence("Ctrl+Z"), QKeySequence("Alt+Backspace")}));
    EXPECT_EQ(expected[ID_NEXT_PANE], QList<QKeySequence>({QKeySequence("F6")}));
    for (QAction* pAction : Frame()->GetCommandActions()->GetActions()) {
        const int nID = pAction->data().toInt();
        EXPECT_EQ(pAction->shortcuts(), expected[nID]) << nID;
    }
    for (const auto& [nID, keys] : expected)
        EXPECT_NE(Frame()->GetCommandActions()->FindAction(nID), nullptr) << nID;
    // Menu texts stay as the resource has them, with or without a key shown.
    EXPECT_EQ(MenuAction(ID_EDIT_UNDO)->text(), "アンドゥ(&U)\tCtrl+Z");
    EXPECT_EQ(MenuAction(ID_EDIT_PASTE)->text(), "貼り付け(&P)\tCtrl+V");
}

TEST_F(CommandTest, InputDisablesInputAndPrintAtOnceAndCtrlPDoesNotPrint) {
    Start();
    int nDialogs = 0;
    CView::SetPrintDialogHandler([&](CPrintInfo*) {
        ++nDialogs;
        return false;
    });
    QAction* pInput = Frame()->GetCommandActions()->FindAction(ID_INPUT_ITEMS);
    QAction* pPrint = Frame()->GetCommandActions()->FindAction(ID_FILE_PRINT);
    ASSERT_TRUE(pInput->isEnabled());
    ASSERT_TRUE(pPrint->isEnabled());

    // The command itself, as the toolbar button sends it; no event loop runs after it.
    pInput->trigger();
    ASSERT_NE(ItemDialog(), nullptr);
    EXPECT_FALSE(pInput->isEnabled());
    EXPECT_FALSE(pPrint->isEnabled());

    QSignalSpy spy(Frame(), &CFrameWnd::commandSent);
    QApplication::setActiveWindow(Frame());
    QTest::keyClick(View(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(nDialogs, 0);

    // Closing the dialog gives both back at once.
    auto* pCancel = ItemDialog()->findChild<QPushButton*>("2");
    ASSERT_NE(pCancel, nullptr);
    QTest::mouseClick(pCancel, Qt::LeftButton);
    EXPECT_TRUE(pInput->isEnabled());
    EXPECT_TRUE(pPrint->isEnabled());
    QApplication::setActiveWindow(Frame());
    QTest::keyClick(View(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(nDialogs, 1);
}

TEST_F(CommandTest, NoUpdateHandlerRunsWhileTheWindowIsIdle) {
    StartCounting();
    QTest::qWait(200); // whatever the start left in the queue
    m_pCounting->m_nUpdates = 0;
    QTest::qWait(1000);
    EXPECT_EQ(m_pCounting->m_nUpdates, 0);

    // Nor does a short timer run anywhere in the window.
    QAbstractEventDispatcher* pDispatcher = QAbstractEventDispatcher::instance();
    QList<QObject*> objects = Frame()->findChildren<QObject*>();
    objects.prepend(Frame());
    for (QObject* pObject : objects) {
        for (const QAbstractEventDispatcher::TimerInfo& timer :
             pDispatcher->registeredTimers(pObject))
            EXPECT_GE(timer.interval, 1000) << pObject->metaObject()->className();
    }

    // A command asks them again.
    EXPECT_TRUE(Frame()->SendCommand(ID_VIEW_TOOLBAR));
    EXPECT_GT(m_pCounting->m_nUpdates, 0);
}

// Nothing polls: a state changed behind the handlers' back shows at the next moment it can
// matter, such as a menu opening or the public update.
TEST_F(CommandTest, AChangedStateShowsAtTheNextMenuOrUpdate) {
    Start();
    QAction* pInput = Frame()->GetCommandActions()->FindAction(ID_INPUT_ITEMS);
    View()->SetItemDialogOpen(1);
    QTest::qWait(300);
    EXPECT_TRUE(pInput->isEnabled()) << "something polls the handlers";
    QMenu* pInputMenu = Frame()->GetMenu()->actions().at(2)->menu();
    Q_EMIT pInputMenu->aboutToShow();
    EXPECT_FALSE(pInput->isEnabled());
    View()->SetItemDialogOpen(0);
    Frame()->UpdateCmdUI();
    EXPECT_TRUE(pInput->isEnabled());
}

TEST_F(CommandTest, TheLockLightsFollowTheLockKeys) {
    Start();
    unsigned nLocks = 0;
    CLockKeys::SetReader([&] { return nLocks; });
    CStatusBar* pBar = Frame()->GetStatusBar();
    const int nCaps = pBar->CommandToIndex(ID_INDICATOR_CAPS);
    const int nNum = pBar->CommandToIndex(ID_INDICATOR_NUM);
    EXPECT_EQ(pBar->GetPaneText(nCaps), "");

    nLocks = 1u << CLockKeys::Caps;
    QTest::qWait(300);
    EXPECT_EQ(pBar->GetPaneText(nCaps), "") << "something polls the lock keys";
    QTest::keyClick(View(), Qt::Key_CapsLock);
    EXPECT_EQ(pBar->GetPaneText(nCaps), "CAP");
    EXPECT_EQ(pBar->GetPaneText(nNum), "");

    // Any lock key reads all three lights.
    nLocks = 1u << CLockKeys::Num;
    QTest::keyClick(View(), Qt::Key_CapsLock);
    EXPECT_EQ(pBar->GetPaneText(nCaps), "");
    EXPECT_EQ(pBar->GetPaneText(nNum), "NUM");
    nLocks = 0;
    QTest::keyClick(View(), Qt::Key_NumLock);
    EXPECT_EQ(pBar->GetPaneText(nNum), "");
}

// The right-button menu calls 複数枚同一 入力 and 印刷(P)... 印刷: its own texts show while it is
// open, and the main menu's come back after.
TEST_F(CommandTest, ThePopupsOwnTextsShowOnlyWhileItIsOpen) {
    Start();
    QStringList texts;
    QString strPrompt;
    QSize sizeMenu;
    WithRightButtonMenu(View(), [&](QMenu* pMenu) {
        for (QAction* pAction : pMenu->actions())
            texts << pAction->text();
        sizeMenu = pMenu->sizeHint();
        Q_EMIT pMenu->hovered(pMenu->actions().at(2));
        strPrompt = Frame()->GetMessageText();
    });
    EXPECT_EQ(texts, QStringList({"入力", "ｵﾌﾟｼｮﾝ", "印刷"}));
    // No key text beside 印刷: as large as the same texts on actions without keys.
    QMenu plain;
    for (const QString& strText : texts)
        plain.addAction(strText);
    EXPECT_EQ(sizeMenu, plain.sizeHint());
    EXPECT_EQ(strPrompt, "作業中の文書を印刷");
    EXPECT_EQ(MenuAction(ID_INPUT_ITEMS)->text(), "複数枚同一");
    EXPECT_EQ(MenuAction(ID_FILE_PRINT)->text(), "印刷(&P)...\tCtrl+P");
    EXPECT_EQ(CMenuBuilder::KanaMnemonic(MenuAction(ID_FILE_PRINT)), QChar(u'ｲ'));
}

TEST_F(CommandTest, PrintPreviewTakesTheKeysAwayAndGivesThemBack) {
    Start();
    m_pApp->GetPrinter()->setOutputFormat(QPrinter::PdfFormat);
    QAction* pPrint = Frame()->GetCommandActions()->FindAction(ID_FILE_PRINT);
    ASSERT_TRUE(Frame()->SendCommand(ID_FILE_PRINT_PREVIEW));
    ASSERT_TRUE(Frame()->IsInPreviewMode());
    EXPECT_TRUE(pPrint->shortcuts().isEmpty());
    EXPECT_TRUE(Frame()->SendCommand(AFX_ID_PREVIEW_CLOSE));
    EXPECT_FALSE(Frame()->IsInPreviewMode());
    EXPECT_EQ(pPrint->shortcuts(), QList<QKeySequence>({QKeySequence("Ctrl+P")}));
}

} // namespace

namespace {

// A screen reader and the tip name every toolbar button by its command.
TEST_F(CommandTest, EveryToolbarButtonHasANameAndATip) {
    Start();
    CToolBar* pBar = Frame()->GetToolBar();
    int nButtons = 0;
    for (QAction* pAction : pBar->actions()) {
        if (pAction->isSeparator())
            continue;
        ++nButtons;
        QWidget* pButton = pBar->widgetForAction(pAction);
        ASSERT_NE(pButton, nullptr);
        QAccessibleInterface* pInterface = QAccessible::queryAccessibleInterface(pButton);
        ASSERT_NE(pInterface, nullptr);
        EXPECT_FALSE(pInterface->text(QAccessible::Name).isEmpty()) << pAction->data().toInt();
    }
    EXPECT_EQ(nButtons, 11);
    QWidget* pPrint = pBar->widgetForAction(pBar->GetButtonAction(ID_FILE_PRINT));
    EXPECT_EQ(pPrint->accessibleName(), "印刷");
    QHelpEvent tip(QEvent::ToolTip, QPoint(2, 2), pPrint->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(pPrint, &tip);
    EXPECT_EQ(QToolTip::text(), "印刷");
    QToolTip::hideText();
}

// A style, as some desktops have, whose menus never make a disabled item the active one: Qt
// then tells no hover over it.
class CNoActiveDisabledStyle : public QProxyStyle {
public:
    int styleHint(StyleHint eHint, const QStyleOption* pOption, const QWidget* pWidget,
                  QStyleHintReturn* pReturn) const override {
        if (eHint == QStyle::SH_Menu_AllowActiveAndDisabled)
            return 0;
        return QProxyStyle::styleHint(eHint, pOption, pWidget, pReturn);
    }
};

// Pointing at a disabled item shows its prompt, and the prompt before it does not stay.
TEST_F(CommandTest, ADisabledMenuItemShowsItsPrompt) {
    Start();
    QMenu* pFileMenu = nullptr;
    for (QMenu* pMenu : CMenuBuilder::AllMenus(Frame()->GetMenu())) {
        for (QAction* pAction : pMenu->actions())
            if (CMenuBuilder::CommandId(pAction) == ID_FILE_MRU_FILE1)
                pFileMenu = pMenu;
    }
    ASSERT_NE(pFileMenu, nullptr);
    CNoActiveDisabledStyle style;
    pFileMenu->setStyle(&style);
    pFileMenu->popup(Frame()->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pFileMenu));
    QAction* pPrint = MenuAction(ID_FILE_PRINT);
    // The recent-file list's place, disabled while the list is empty.
    QAction* pRecent = MenuAction(ID_FILE_MRU_FILE1);
    ASSERT_TRUE(pPrint->isEnabled());
    ASSERT_FALSE(pRecent->isEnabled());
    QTest::mouseMove(pFileMenu, pFileMenu->actionGeometry(pPrint).center());
    EXPECT_EQ(Frame()->GetMessageText(), "作業中の文書を印刷");
    QTest::mouseMove(pFileMenu, pFileMenu->actionGeometry(pRecent).center());
    EXPECT_EQ(Frame()->GetMessageText(), "この文書を開く");
    pFileMenu->close();
    pFileMenu->setStyle(nullptr);
}

TEST(ToolBarText, IsTheMenuTextWithoutMnemonicDotsAndKey) {
    const struct {
        const char* pszMenu;
        const char* pszButton;
    } kCases[] = {
        {"印刷(\x1eP\x1fｲ)...\tCtrl+P", "印刷"},
        {"新規作成(\x1eN\x1fｼ)\tCtrl+N", "新規作成"},
        {"バージョン情報(\x1e"
         "A\x1fﾊ)...",
         "バージョン情報"},
        {"複数枚同一", "複数枚同一"},
        {"切り取り(&T)\tCtrl+X", "切り取り"},
        {"ステータス バー(\x1eS\x1fｽ)", "ステータス バー"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(CToolBar::ButtonText(QString::fromUtf8(c.pszMenu)),
                  QString::fromUtf8(c.pszButton));
}

} // namespace
