// The main menu: items, mnemonics, shortcut texts, separators, and the double mnemonics.
#include "AppFixture.h"

#include "platform/FrameworkIds.h"
#include "platform/MenuBuilder.h"
#include "platform/StatusBar.h"
#include "platform/ToolBar.h"
#include "res/ResourceIds.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>

namespace {

// In a resource text \x1e stands before the Latin mnemonic and \x1f before the kana. Parsing turns
// the first into Qt's &, takes the kana out of the text and doubles a plain &: "A&B(\x1eX\x1fﾘ)"
// gives "A&&B(&X)", X and ﾘ. Some literals are split because C or F after \x1e would be read as
// part of the escape.
TEST(MenuTextTest, DoubleMnemonicsSplitIntoQtsMnemonicAndTheKana) {
    struct {
        const char* pszResource;
        const char* pszQt;
        char chLatin;
        const char* pszKana;
    } cases[] = {
        {"印刷(\x1eP\x1fｲ)...\tCtrl+P", "印刷(&P)...\tCtrl+P", 'P', "ｲ"},
        {"ﾌｧｲﾙ(\x1e"
         "F\x1fﾌ)",
         "ﾌｧｲﾙ(&F)", 'F', "ﾌ"},
        {"閉じる(\x1e"
         "C)",
         "閉じる(&C)", 'C', ""},
        {"目次\tF1", "目次\tF1", 0, ""},
        {"A&B(\x1eX\x1fﾘ)", "A&&B(&X)", 'X', "ﾘ"},
    };
    for (const auto& c : cases) {
        const CMenuText text = ParseMenuText(QString::fromUtf8(c.pszResource));
        EXPECT_EQ(text.strQtText, QString::fromUtf8(c.pszQt));
        // An item without a mnemonic has 0 in the table, which equals a null QChar.
        EXPECT_EQ(text.chLatin, QChar(c.chLatin));
        if (*c.pszKana)
            EXPECT_EQ(QString(text.chKana), QString::fromUtf8(c.pszKana));
        else
            EXPECT_TRUE(text.chKana.isNull());
    }
}

// A null character becomes an empty string, so an item without a kana ends its line with a bare
// "|".
QString Kana(const QAction* pAction) {
    const QChar ch = CMenuBuilder::KanaMnemonic(pAction);
    return ch.isNull() ? QString() : QString(ch);
}

// One line per item: "text|id|kana" with the text as Qt shows it, "-" for a separator.
QStringList Describe(QMenu* pMenu) {
    QStringList lines;
    for (QAction* pAction : pMenu->actions()) {
        if (pAction->isSeparator()) {
            lines << "-";
            continue;
        }
        lines << QStringLiteral("%1|%2|%3")
                     .arg(pAction->text())
                     .arg(CMenuBuilder::CommandId(pAction))
                     .arg(Kana(pAction));
    }
    return lines;
}

TEST_F(AppTest, MainMenuHoldsEveryItemOfTheTable) {
    Start();
    QMenuBar* pBar = Frame()->GetMenu();
    QStringList top;
    for (QAction* pAction : pBar->actions())
        top << pAction->text() + "|" + Kana(pAction);
    EXPECT_EQ(top, QStringList({"ﾌｧｲﾙ(&F)|ﾌ", "編集(&E)|ｼ", "入力|", "ｵﾌﾟｼｮﾝ|", "表示(&V)|ﾋ",
                                "ﾍﾙﾌﾟ(&H)|ﾍ"}));
    // The fourth entry of the bar has no menu of its own but carries a command directly, so six
    // top entries yield only five menus below.
    EXPECT_EQ(CMenuBuilder::CommandId(pBar->actions().at(3)), ID_OPTIONS);

    // The ids are written out as numbers, so a changed constant fails here even when text and
    // order still match. The recent-file item appears in its unfilled form, as no menu has been
    // shown yet.
    const std::vector<QStringList> expected = {
        {"新規作成(&N)\tCtrl+N|57600|ｼ", "開く(&O)...\tCtrl+O|57601|ﾋ",
         "上書き保存(&S)\tCtrl+S|57603|ｳ", "名前を付けて保存(&A)...|57604|ﾅ", "-",
         "印刷(&P)...\tCtrl+P|57607|ｲ", "印刷プレビュー(&V)|57608|ﾚ",
         "プリンタの設定(&R)...|57606|ﾌ", "-", "以前開いたファイル|57616|", "-",
         "終了(&X)|57665|ﾘ"},
        {"アンドゥ(&U)\tCtrl+Z|57643|ｱ", "やり直し(&R)\tCtrl+Y|57644|ﾔ", "-",
         "切り取り(&T)\tCtrl+X|57635|ｷ", "コピー(&C)\tCtrl+C|57634|ｺ",
         "貼り付け(&P)\tCtrl+V|57637|ﾊ"},
        {"複数枚同一|32768|", "複数種類|32770|", "一覧を使わない|32774|", "-", "特別指定|32773|",
         "QRコード...|32790|"},
        {"ツールバー(&T)|59392|ﾊ", "ステータス バー(&S)|59393|ｽ", "-", "前のページ\tPgUp|32771|",
         "次のページ\tPgDown|32772|"},
        {"目次\tF1|57666|", "バージョン情報(&A)...|57664|ﾊ"},
    };
    std::vector<QMenu*> menus;
    for (QAction* pAction : pBar->actions()) {
        if (pAction->menu())
            menus.push_back(pAction->menu());
    }
    // Both lists are indexed together in the loop below, so it must not run with different
    // lengths.
    ASSERT_EQ(menus.size(), expected.size());
    for (size_t i = 0; i < menus.size(); ++i)
        EXPECT_EQ(Describe(menus[i]), expected[i]) << i;
}

TEST_F(AppTest, RecentFileEntryShowsAsAnEmptyList) {
    Start();
    QMenu* pFile = Frame()->GetMenu()->actions().at(0)->menu();
    // Emitting the signal by hand updates the items as opening the menu would, without putting a
    // popup on the screen.
    Q_EMIT pFile->aboutToShow();
    for (QAction* pAction : pFile->actions()) {
        if (CMenuBuilder::CommandId(pAction) == ID_FILE_MRU_FILE1) {
            EXPECT_EQ(pAction->text(), "以前開いたファイル");
            EXPECT_FALSE(pAction->isEnabled());
        }
    }
}

// 表示's two items carry a check mark while their bar shows, and toggling clears it.
TEST_F(AppTest, ViewMenuChecksTheBarsThatShow) {
    Start();
    QAction* pToolBar = nullptr;
    QAction* pStatusBar = nullptr;
    QMenu* pViewMenu = nullptr;
    for (QAction* pTop : Frame()->GetMenu()->actions()) {
        // A top entry without a menu gets an empty list, as calling actions() on a null pointer
        // would crash.
        for (QAction* pAction : pTop->menu() ? pTop->menu()->actions() : QList<QAction*>()) {
            if (CMenuBuilder::CommandId(pAction) == ID_VIEW_TOOLBAR) {
                pToolBar = pAction;
                pViewMenu = pTop->menu();
            }
            if (CMenuBuilder::CommandId(pAction) == ID_VIEW_STATUS_BAR)
                pStatusBar = pAction;
        }
    }
    ASSERT_TRUE(pToolBar && pStatusBar && pViewMenu);
    // The check marks are brought up to date when the menu is about to show, so the signal is
    // repeated after each command. Without it isChecked() would still give the earlier state.
    Q_EMIT pViewMenu->aboutToShow();
    EXPECT_TRUE(pToolBar->isChecked());
    EXPECT_TRUE(pStatusBar->isChecked());
    ASSERT_TRUE(Frame()->SendCommand(ID_VIEW_TOOLBAR));
    Q_EMIT pViewMenu->aboutToShow();
    EXPECT_FALSE(Frame()->GetToolBar()->isVisible());
    EXPECT_FALSE(pToolBar->isChecked());
    EXPECT_TRUE(pStatusBar->isChecked());
    ASSERT_TRUE(Frame()->SendCommand(ID_VIEW_STATUS_BAR));
    Q_EMIT pViewMenu->aboutToShow();
    EXPECT_FALSE(pStatusBar->isChecked());
    // The same command sent again brings the toolbar back, which shows that it toggles and does
    // not merely hide.
    ASSERT_TRUE(Frame()->SendCommand(ID_VIEW_TOOLBAR));
    Q_EMIT pViewMenu->aboutToShow();
    EXPECT_TRUE(pToolBar->isChecked());
}

// The key code is 0, so the receiver can only go by the event's text. That is how the kana are
// told apart here, while QTest::keyClick() is used for the Latin letters.
void SendText(QWidget* pWidget, const QString& strText, Qt::KeyboardModifiers modifiers = {}) {
    QKeyEvent press(QEvent::KeyPress, 0, modifiers, strText);
    QApplication::sendEvent(pWidget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, modifiers, strText);
    QApplication::sendEvent(pWidget, &release);
}

// The result is null for an entry that has no menu, such as index 3, and the index must lie within
// the bar.
QMenu* MenuOf(QMenuBar* pBar, int nIndex) {
    return pBar->actions().at(nIndex)->menu();
}

TEST_F(AppTest, KanaSelectsAsTheLatinLetterDoes) {
    Start();
    QMenuBar* pBar = Frame()->GetMenu();
    QMenu* pView = MenuOf(pBar, 4);
    // Alt+ﾋ opens 表示, as Alt+V does.
    SendText(Frame(), "ﾋ", Qt::AltModifier);
    // The menu need not be open as soon as the key is handled, so the test waits up to two
    // seconds, and stops if it fails since the next key goes to this menu.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pView->isVisible(); }, 2000));
    EXPECT_EQ(pBar->activeAction(), pView->menuAction());
    // ﾊ in it chooses ツールバー.
    SendText(pView, "ﾊ");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Frame()->GetToolBar()->isVisible(); }, 2000));
    EXPECT_FALSE(pView->isVisible());
    // And T, the Latin letter of the same item, shows it again.
    SendText(Frame(), "ﾋ", Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pView->isVisible(); }, 2000));
    // The toolbar is hidden at this point, so the same command by its Latin letter has to show it
    // again.
    QTest::keyClick(pView, Qt::Key_T);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Frame()->GetToolBar()->isVisible(); }, 2000));
}

TEST_F(AppTest, KanaOfAnotherMenuOrADisabledItemDoesNothing) {
    Start();
    // While the item dialog is open 新規作成 is disabled.
    View()->SetItemDialogOpen(true);
    QMenu* pFile = MenuOf(Frame()->GetMenu(), 0);
    // Counts the commands the frame sends, so one check at the end covers both letters.
    QSignalSpy spy(Frame(), &CFrameWnd::commandSent);
    // Opened directly rather than through the bar, so the test does not depend on Alt and a letter
    // working.
    pFile->popup(Frame()->mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pFile));
    SendText(pFile, "ｽ"); // ステータス バー is in 表示
    SendText(pFile, "ｼ"); // 新規作成 is disabled
    EXPECT_EQ(spy.count(), 0);
    View()->SetItemDialogOpen(false);
    // Had ｽ reached the item in the other menu, the status bar would be hidden now.
    EXPECT_TRUE(Frame()->GetStatusBar()->isVisible());
    pFile->close();
}

// After Esc closes a menu the bar keeps the keyboard, and the letters with Alt held still
// choose there; so do the kana.
TEST_F(AppTest, KanaWithAltSelectsWhileTheBarHasTheKeyboard) {
    Start();
    QMenuBar* pBar = Frame()->GetMenu();
    QMenu* pFile = MenuOf(pBar, 0);
    QMenu* pHelp = MenuOf(pBar, pBar->actions().size() - 1);
    // The Latin letter goes first as the yardstick: if that round fails too, the fault lies in the
    // menu bar's focus and not in the kana handling.
    for (const bool bKana : {false, true}) {
        QTest::keyClick(Frame(), Qt::Key_F, Qt::AltModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pFile->isVisible(); }, 2000));
        QTest::keyClick(pFile, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pFile->isVisible(); }, 2000));
        // The rest makes sense only in this state. If the focus had gone back to the window, the
        // letter would test the ordinary way of opening a menu.
        ASSERT_TRUE(pBar->hasFocus()) << "the bar did not keep the keyboard";
        if (bKana)
            SendText(pBar, "ﾍ", Qt::AltModifier);
        else
            QTest::keyClick(pBar, Qt::Key_H, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pHelp->isVisible(); }, 2000))
            << (bKana ? "Alt+ﾍ" : "Alt+H");
        pHelp->close();
        // Takes the keyboard away from the bar again, so the second round starts from the window
        // like the first.
        QTest::keyClick(pBar, Qt::Key_Escape);
    }
}

} // namespace
