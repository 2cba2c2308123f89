// What a screen reader reads: every field of every dialog has a name, taken from its label.
#include "platform/Dialog.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A widget without an accessible interface gives an empty name, which fails both tests below like
// a missing label.
QString AccessibleName(QWidget* pWidget) {
    QAccessibleInterface* pInterface = QAccessible::queryAccessibleInterface(pWidget);
    return pInterface ? pInterface->text(QAccessible::Name) : QString();
}

TEST(DialogAccessibility, EveryFieldAndButtonHasAName) {
    for (int nID : {100, 103, 105, 106, 107, 109, 120, 121}) {
        SCOPED_TRACE(nID);
        CDialog dlg(nID);
        // Create() opens the dialog without a modal loop, so each round has to destroy the window
        // itself.
        ASSERT_TRUE(dlg.Create());
        int nFields = 0;
        // Direct children only: a list's own inner widgets, such as its viewport, are no fields of
        // the dialog.
        for (QWidget* pCtrl :
             dlg.GetSafeHwnd()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // Labels and frames are passed over; QAbstractButton takes in push buttons, check
            // boxes and radio buttons alike.
            if (!qobject_cast<QLineEdit*>(pCtrl) && !qobject_cast<QListWidget*>(pCtrl) &&
                !qobject_cast<QAbstractButton*>(pCtrl))
                continue;
            ++nFields;
            EXPECT_FALSE(AccessibleName(pCtrl).trimmed().isEmpty())
                << "control " << pCtrl->objectName().toStdString();
        }
        // Without this a dialog in which no field was found would pass with nothing checked.
        EXPECT_GT(nFields, 0);
        dlg.DestroyWindow();
    }
}

// The names must match the label texts exactly, half-width kana included; the trace "106/122"
// means dialog 106, control 122.
TEST(DialogAccessibility, AFieldIsNamedByItsLabel) {
    const struct {
        int nDialog;
        int nControl;
        const char* pszName;
    } kCases[] = {
        {106, 122, "横に"},   {106, 123, "縦に"},     {106, 124, "最大印刷ページ数"},
        {106, 126, "上から"}, {106, 127, "左から"},   {106, 133, "高さ方向"},
        {106, 135, "幅方向"}, {106, 115, "設定名称"}, {106, 125, "上下"},
        {106, 152, "左右"},   {103, 104, "内容"},     {103, 115, "ﾀｲﾄﾙ名"},
        {103, 185, "初期値"}, {103, 186, "最大値"},   {103, 110, "X座標"},
        {103, 111, "Y座標"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(std::to_string(c.nDialog) + "/" + std::to_string(c.nControl));
        CDialog dlg(c.nDialog);
        ASSERT_TRUE(dlg.Create());
        ASSERT_NE(dlg.GetDlgItem(c.nControl), nullptr);
        EXPECT_EQ(AccessibleName(dlg.GetDlgItem(c.nControl)), QString::fromUtf8(c.pszName));
        dlg.DestroyWindow();
    }
}

} // namespace
