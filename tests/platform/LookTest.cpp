// How the dialogs look: disabled labels grey, list boxes without a half-cut row, message boxes
// wide enough for their caption.
#include "platform/CaptionFit.h"
#include "platform/Dialog.h"
#include "platform/ListBox.h"
#include "platform/WinApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QImage>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The two check boxes differ in the disabled style, so a difference in their pictures comes from
// that state and their labels. The list boxes have different heights, 37 and 61, and the second
// one is sorted, which gives the row test two separate cases.
const char kTemplate[] = R"({
  "id": 901, "caption": "見た目", "size": [200, 120], "font": {"face": "system", "points": 10},
  "style": ["popup", "caption", "sysmenu", "modalframe", "visible"],
  "controls": [
    {"kind": "checkbox", "id": 10, "text": "ｾﾝﾁﾓｰﾄﾞ", "rect": [5, 5, 60, 10], "style": ["auto", "disabled"]},
    {"kind": "checkbox", "id": 11, "text": "ｲﾝﾁﾓｰﾄﾞ", "rect": [5, 20, 60, 10], "style": ["auto"]},
    {"kind": "listbox", "id": 12, "rect": [70, 5, 60, 37]},
    {"kind": "listbox", "id": 13, "rect": [70, 50, 60, 61], "style": ["sort"]},
    {"kind": "button", "id": 1, "text": "OK", "rect": [140, 5, 50, 14], "style": ["default"]}
  ]})";

// Stands in for the application without outside effects: a profile read hands back the caller's
// default, a write reports success and stores nothing, and a message box is answered with 1 at
// once, so no test waits for a user.
class CLookApp : public CWinApp {
public:
    int GetProfileInt(const QString&, const QString&, int nDefault) override { return nDefault; }
    bool WriteProfileInt(const QString&, const QString&, int) override { return true; }
    int DoMessageBox(const QString&) override { return 1; }
};

class CLookDlg : public CDialog {
public:
    explicit CLookDlg(const CDialogTemplate& tmpl) : CDialog(tmpl) {}
};

// Uses EXPECT_TRUE because a fatal gtest assertion cannot stand in a function that returns a
// value. After a parse error the test therefore goes on with whatever Parse left in tmpl.
CDialogTemplate LookTemplate() {
    CDialogTemplate tmpl;
    QString strError;
    EXPECT_TRUE(CDialogTemplate::Parse(kTemplate, &tmpl, &strError)) << strError.toStdString();
    return tmpl;
}

// The darkest grey of a widget's picture.
int Darkest(QWidget* pWidget) {
    const QImage image = pWidget->grab().toImage();
    int nDarkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            nDarkest = std::min(nDarkest, qGray(image.pixel(x, y)));
    return nDarkest;
}

TEST(Look, DisabledLabelsAreGreyAndEnabledOnesBlack) {
    CLookApp app;
    app.SetDialogBkColor();
    CLookDlg dlg(LookTemplate());
    ASSERT_TRUE(dlg.Create());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.GetSafeHwnd()));
    // qobject_cast gives null for a control of another class too, so the assertion below covers
    // both a missing item and one that is not a check box.
    auto* pDisabled = qobject_cast<QCheckBox*>(dlg.GetDlgItem(10));
    auto* pEnabled = qobject_cast<QCheckBox*>(dlg.GetDlgItem(11));
    ASSERT_TRUE(pDisabled && pEnabled);
    EXPECT_EQ(pDisabled->palette().color(QPalette::Disabled, QPalette::WindowText),
              QColor(128, 128, 128));
    EXPECT_EQ(pEnabled->palette().color(QPalette::Active, QPalette::WindowText), QColor(0, 0, 0));
    // The box's own frame may be dark; its text is what decides: compare the two boxes.
    EXPECT_LT(Darkest(pEnabled), 60);
    // The gap of 40 grey levels is relative: if the enabled box's darkest pixel is 0, the disabled
    // one's must be above 40, which the label grey of 128 meets.
    EXPECT_GT(Darkest(pDisabled), Darkest(pEnabled) + 40);
    dlg.DestroyWindow();
}

TEST(Look, ListBoxesShowWholeRows) {
    CLookDlg dlg(LookTemplate());
    ASSERT_TRUE(dlg.Create());
    for (int nID : {12, 13}) {
        CListBox* pList = dlg.GetListBox(nID);
        ASSERT_NE(pList, nullptr);
        // The frame is taken off at top and bottom, which leaves the height the rows share. With
        // rows of 16 pixels, 48 would pass as three rows and 55 would fail.
        const int nInside = pList->height() - 2 * pList->frameWidth();
        EXPECT_EQ(nInside % pList->RowHeight(), 0) << nID;
        EXPECT_GE(nInside / pList->RowHeight(), 2) << nID;
        // The same with entries in it, and after a resize.
        for (int i = 0; i < 20; ++i)
            pList->AddString(QString("項目 %1").arg(i));
        // The height was a whole number of rows before, so 7 more pixels would leave a part of a
        // row unless the list box corrects its own height.
        pList->resize(pList->width(), pList->height() + 7);
        EXPECT_EQ((pList->height() - 2 * pList->frameWidth()) % pList->RowHeight(), 0) << nID;
    }
    dlg.DestroyWindow();
}

TEST(Look, AMessageBoxIsAsWideAsItsCaption) {
    // The text is a single letter, so the box's natural width does not come from a long message.
    // The box is not shown; its size hint is compared before and after FitCaption.
    QMessageBox box(QMessageBox::NoIcon, "名刺印刷ソフトZarvok", "x", QMessageBox::Ok);
    const int nBefore = box.sizeHint().width();
    FitCaption(&box);
    const int nCaption = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar"))
                             .horizontalAdvance(box.windowTitle());
    EXPECT_GE(box.sizeHint().width(), nCaption + 100);
    EXPECT_GT(box.sizeHint().width(), nBefore);
}

} // namespace
