// What a screen reader reads: every field of every dialog has a name, taken from its label and
// the group it is in, no two controls of a dialog share one, and no tip holds a control
// character.
#include "platform/Dialog.h"
#include "platform/FontDialog.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Every dialog template of the program.
constexpr int kDialogs[] = {100, 103, 105, 106, 107, 109, 120, 121, 122};

// A widget without an accessible interface gives an empty name, so the tests below count it as
// nameless instead of crashing on it.
QString AccessibleName(QWidget* pWidget) {
    QAccessibleInterface* pInterface = QAccessible::queryAccessibleInterface(pWidget);
    return pInterface ? pInterface->text(QAccessible::Name) : QString();
}

// Looks at the dialog's direct children, so the parts Qt nests inside a control, such as a list's
// viewport, are not asked for names.
TEST(DialogAccessibility, EveryFieldAndButtonHasAName) {
    for (int nID : kDialogs) {
        SCOPED_TRACE(nID);
        CDialog dlg(nID);
        // A dialog that can't be created ends the test here; the ids after it are then not tried.
        ASSERT_TRUE(dlg.Create());
        int nFields = 0;
        for (QWidget* pCtrl :
             dlg.GetSafeHwnd()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Push buttons, check boxes and radio buttons all pass as QAbstractButton. Labels and
            // group boxes match none of the three casts and are skipped: they give names to
            // others.
            if (!qobject_cast<QLineEdit*>(pCtrl) && !qobject_cast<QListWidget*>(pCtrl) &&
                !qobject_cast<QAbstractButton*>(pCtrl))
                continue;
            ++nFields;
            EXPECT_FALSE(AccessibleName(pCtrl).trimmed().isEmpty())
                << "control " << pCtrl->objectName().toStdString();
        }
        // Without this, a dialog in which no field was found would pass with nothing checked.
        EXPECT_GT(nFields, 0);
        dlg.DestroyWindow();
    }
}

// The names are compared whole, so a change to a group's title, to a label or to the space between
// them fails the row. For 106/122 the group's question comes first, then a space, then the field's
// own label.
TEST(DialogAccessibility, AFieldIsNamedByItsLabel) {
    const struct {
        int nDialog;
        int nControl;
        const char* pszName;
    } kCases[] = {
        {106, 122, "何枚並べて印刷しますか 横に"},
        {106, 123, "何枚並べて印刷しますか 縦に"},
        {106, 124, "最大印刷ページ数"},
        {106, 126, "印刷位置指定 上から"},
        {106, 127, "印刷位置指定 左から"},
        {106, 133, "名刺１枚のサイズ 高さ方向"},
        {106, 135, "名刺１枚のサイズ 幅方向"},
        {106, 115, "設定名称"},
        {106, 125, "名刺同士の間隔 上下"},
        {106, 152, "名刺同士の間隔 左右"},
        {106, 131, "モード ｲﾝﾁﾓｰﾄﾞ"},
        {106, 138, "切り取り線を出力しない"},
        {103, 104, "内容"},
        {103, 115, "ﾀｲﾄﾙ名"},
        {103, 114, "項目名一覧"},
        {105, 118, "タイトル一覧"},
        {105, 115, "選択されるﾀﾞｲﾄﾙ名"},
        {103, 185, "ｼﾘｱﾙ番号 初期値"},
        {103, 186, "ｼﾘｱﾙ番号 最大値"},
        {103, 110, "印刷開始位置 X座標"},
        {103, 111, "印刷開始位置 Y座標"},
        {103, 155, "装飾線指定 装飾線1"},
        {103, 121, "ﾋﾞｭｰ更新"},
        {107, 157, "開始座標 X座標"},
        {107, 158, "開始座標 Y座標"},
        {107, 159, "終了座標 X座標"},
        {107, 160, "終了座標 Y座標"},
        {107, 135, "線の幅"},
        {109, 180, "奇数列"},
        {109, 181, "奇数列 選択"},
        {109, 182, "遇数列 選択"},
        {109, 183, "遇数列"},
        {120, 202, "余白(用紙の端から) 左"},
        {120, 203, "余白(用紙の端から) 上"},
        {121, 222, "印刷された角のﾐｼﾝ目からのずれ 右へ"},
        {122, 232, "印刷する人"},
    };
    for (const auto& c : kCases) {
        // Names the row as dialog/control, such as 106/122, in the failure message.
        SCOPED_TRACE(std::to_string(c.nDialog) + "/" + std::to_string(c.nControl));
        CDialog dlg(c.nDialog);
        ASSERT_TRUE(dlg.Create());
        // A wrong control number stops the test here instead of handing a null widget on.
        ASSERT_NE(dlg.GetDlgItem(c.nControl), nullptr);
        EXPECT_EQ(AccessibleName(dlg.GetDlgItem(c.nControl)), QString::fromUtf8(c.pszName));
        dlg.DestroyWindow();
    }
}

// What a screen reader moves through: the controls that take the focus.
QList<QWidget*> FocusControls(const CDialog& dlg) {
    // Searches at every depth, unlike the direct children above, since a nested widget can take
    // the focus too. isVisibleTo asks whether the control would show if the dialog did, so the
    // answer doesn't depend on the dialog being on screen.
    QList<QWidget*> controls;
    for (QWidget* pCtrl : dlg.GetSafeHwnd()->findChildren<QWidget*>()) {
        if (pCtrl->focusPolicy() != Qt::NoFocus && pCtrl->isVisibleTo(dlg.GetSafeHwnd()))
            controls << pCtrl;
    }
    return controls;
}

// Other_Control is Unicode's category Cc, which holds the tab, the line feed and the NUL among
// others. An empty string has none.
bool HasControlCharacter(const QString& str) {
    return std::any_of(str.begin(), str.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

TEST(DialogAccessibility, NoTwoControlsOfADialogShareAName) {
    for (int nID : kDialogs) {
        SCOPED_TRACE(nID);
        CDialog dlg(nID);
        ASSERT_TRUE(dlg.Create());
        // Maps each name to the object names of its controls, so a clash shows up as a list longer
        // than one and the message can tell which controls share the name. Two nameless controls
        // clash as well, under the empty name.
        QMap<QString, QStringList> owners;
        const QList<QWidget*> controls = FocusControls(dlg);
        EXPECT_FALSE(controls.isEmpty());
        for (QWidget* pCtrl : controls)
            owners[AccessibleName(pCtrl)] << pCtrl->objectName();
        for (auto it = owners.cbegin(); it != owners.cend(); ++it)
            EXPECT_EQ(it.value().size(), 1)
                << it.key().toStdString() << ": " << it.value().join(", ").toStdString();
        dlg.DestroyWindow();
    }
}

// Takes in hidden controls and those without focus too, as their texts come from the same
// templates.
TEST(DialogAccessibility, NoNameTipOrDescriptionHoldsAControlCharacter) {
    for (int nID : kDialogs) {
        SCOPED_TRACE(nID);
        CDialog dlg(nID);
        ASSERT_TRUE(dlg.Create());
        for (QWidget* pCtrl : dlg.GetSafeHwnd()->findChildren<QWidget*>()) {
            // The widget's own properties and the interface's texts are both checked: Qt can build
            // the latter from something else, such as a button's caption, when the property is
            // empty.
            QAccessibleInterface* pInterface = QAccessible::queryAccessibleInterface(pCtrl);
            const QStringList texts = {
                pCtrl->toolTip(), pCtrl->accessibleName(), pCtrl->accessibleDescription(),
                pInterface ? pInterface->text(QAccessible::Name) : QString(),
                pInterface ? pInterface->text(QAccessible::Description) : QString()};
            for (const QString& str : texts)
                EXPECT_FALSE(HasControlCharacter(str))
                    << pCtrl->objectName().toStdString() << ": " << str.toStdString();
        }
        dlg.DestroyWindow();
    }
}

// A button's text set by the program keeps its group in its name.
TEST(DialogAccessibility, AButtonsNewTextKeepsItsGroup) {
    CDialog dlg(109);
    ASSERT_TRUE(dlg.Create());
    // The table above has this button as "奇数列 選択". The new caption must replace the second part
    // and leave the group in front of it.
    dlg.SetDlgItemText(181, "選ぶ");
    EXPECT_EQ(AccessibleName(dlg.GetDlgItem(181)), QString::fromUtf8("奇数列 選ぶ"));
    dlg.DestroyWindow();
}

// The font dialog, which is the program's own and not a template.
TEST(DialogAccessibility, TheFontDialogsControlsHaveNamesOfTheirOwn) {
    LOGFONT lfInit;
    lfInit.lfHeight = -16;
    lfInit.lfWeight = 400;
    lfInit.lfFaceName = QStringLiteral("IPAGothic");
    CFontDialog dlg(&lfInit, CF_SCREENFONTS | CF_EFFECTS, RGB(0, 0, 0));
    bool bSeen = false;
    // DoModal blocks until the dialog closes, so the checks are queued beforehand and run from the
    // dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* pWnd = qobject_cast<CFontDialogWnd*>(QApplication::activeModalWidget());
        ASSERT_NE(pWnd, nullptr);
        // Set only once the font dialog's window was found; the check after DoModal then shows
        // that the lambda got this far.
        bSeen = true;
        QMap<QString, QStringList> owners;
        for (QWidget* pCtrl : pWnd->findChildren<QWidget*>()) {
            // The same choice as FocusControls, made here because the window is a CFontDialogWnd
            // and not a CDialog.
            if (pCtrl->focusPolicy() == Qt::NoFocus || !pCtrl->isVisibleTo(pWnd))
                continue;
            const QString strName = AccessibleName(pCtrl);
            EXPECT_FALSE(strName.trimmed().isEmpty()) << pCtrl->objectName().toStdString();
            EXPECT_FALSE(HasControlCharacter(strName)) << strName.toStdString();
            EXPECT_FALSE(HasControlCharacter(pCtrl->toolTip())) << strName.toStdString();
            owners[strName] << pCtrl->objectName();
        }
        for (auto it = owners.cbegin(); it != owners.cend(); ++it)
            EXPECT_EQ(it.value().size(), 1)
                << it.key().toStdString() << ": " << it.value().join(", ").toStdString();
        EXPECT_EQ(AccessibleName(pWnd->findChild<QWidget*>("sizeList")),
                  QString::fromUtf8("サイズ一覧"));
        // Ends the modal loop, which is what lets DoModal return IDCANCEL.
        pWnd->reject();
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(bSeen);
}

} // namespace
