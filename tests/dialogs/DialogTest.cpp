/*
 * Drives CDialog through real Qt windows built from templates, some parsed from the text below and
 * some found by number. Tests create a dialog, work its controls through a CDialogDriver and
 * compare the dialog's members and handler counts with the expected outcome. UpdateData(false)
 * carries members to controls and UpdateData(true) carries them back, both through DoDataExchange,
 * whose order decides what a refused number leaves unchanged. Modal runs are steered from a
 * callback or from a timer that fires inside DoModal's loop. Message boxes and the colour dialog
 * are answered by capture objects, which must exist before the dialog runs.
 */
#include "DialogDriver.h"
#include "gdi/FontMapper.h"

#include "platform/ListBox.h"
#include "res/Resource.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>

namespace {

// Controls come in pairs that differ in one style, so a test can compare them: box 12 has "auto"
// and 13 has not, list 14 has "notify" and 16 has not, edit 17 is read-only and disabled and 11 is
// neither. The group box has no ID and covers the whole dialog area while standing in the middle
// of the list, so its stacking matters to the controls it surrounds.
const char kProbeTemplate[] = R"({
  "id": 900, "caption": "試験", "size": [200, 120], "font": {"face": "system", "points": 10},
  "style": ["popup", "caption", "sysmenu", "modalframe", "visible"],
  "controls": [
    {"kind": "edit", "id": 10, "rect": [5, 5, 60, 13]},
    {"kind": "edit", "id": 11, "rect": [5, 20, 60, 13]},
    {"kind": "edit", "id": 17, "rect": [5, 35, 60, 13], "style": ["readonly", "disabled"]},
    {"kind": "checkbox", "id": 12, "text": "自動", "rect": [5, 50, 40, 10], "style": ["auto"]},
    {"kind": "checkbox", "id": 13, "text": "手動", "rect": [5, 62, 40, 10]},
    {"kind": "listbox", "id": 14, "rect": [70, 5, 60, 40], "style": ["sort", "notify"]},
    {"kind": "listbox", "id": 16, "rect": [70, 50, 60, 40]},
    {"kind": "groupbox", "text": "枠", "rect": [0, 0, 200, 120]},
    {"kind": "static", "id": 18, "text": "<b>ラベル</b>", "rect": [5, 100, 60, 8]},
    {"kind": "button", "id": 1, "text": "OK", "rect": [140, 5, 50, 14], "style": ["default"]},
    {"kind": "button", "id": 2, "text": "ｷｬﾝｾﾙ", "rect": [140, 20, 50, 14]},
    {"kind": "button", "id": 15, "text": "押す", "rect": [140, 35, 50, 14]}
  ]})";

// The parse is checked with EXPECT because ASSERT returns without a value and so does not compile
// in a function that returns a template. After a parse error the test is marked failed but goes on
// with whatever tmpl holds.
CDialogTemplate ProbeTemplate() {
    CDialogTemplate tmpl;
    QString strError;
    EXPECT_TRUE(CDialogTemplate::Parse(kProbeTemplate, &tmpl, &strError)) << strError.toStdString();
    return tmpl;
}

// Counts the notifications its handlers receive; exchanges a text, a number and two boxes.
class CProbeDlg : public CDialog {
public:
    // Handlers are bound by control ID and notification code. List 16 gets a handler although its
    // template lacks "notify": a count of zero then shows that the list held the notification
    // back, not that nobody listened.
    CProbeDlg() : CDialog(ProbeTemplate()) {
        BindNotify(10, EN_CHANGE, &CProbeDlg::OnChangeText);
        BindNotify(12, BN_CLICKED, &CProbeDlg::OnAuto);
        BindNotify(13, BN_CLICKED, &CProbeDlg::OnPlain);
        BindNotify(14, LBN_DBLCLK, &CProbeDlg::OnDblclkSorted);
        BindNotify(16, LBN_DBLCLK, &CProbeDlg::OnDblclkPlain);
        BindNotify(15, BN_CLICKED, &CProbeDlg::OnPush);
    }
    // The order is part of the tests. When the number in edit 11 is refused, the text of edit 10
    // has already been moved, while the two boxes and the list index have not been reached.
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, 10, m_strText);
        DDX_Text(pDX, 11, m_nNumber);
        DDX_Check(pDX, 12, m_bAuto);
        DDX_Check(pDX, 13, m_bPlain);
        DDX_LBIndex(pDX, 14, m_nIndex);
    }
    // Only counts, and frees nothing: these dialogs are owned by the test that declares them.
    void PostNcDestroy() override { ++m_nDestroyed; }

    QString m_strText = QStringLiteral("初め");
    // The starting value 7 is also what a refused number must leave behind, so no accepted row of
    // the number test uses it.
    int m_nNumber = 7;
    int m_bAuto = 1;
    // A short, against the int of m_bAuto, so that DDX_Check is used with both types.
    short m_bPlain = 0;
    int m_nIndex = -1;
    // Reading with [] inserts a zero entry. A check that nothing was called therefore uses empty()
    // or count(), and empty() must come before the first read by key.
    std::map<std::string, int> m_calls;
    int m_nDestroyed = 0;

private:
    void OnChangeText() { ++m_calls["change"]; }
    void OnAuto() { ++m_calls["auto"]; }
    void OnPlain() { ++m_calls["plain"]; }
    void OnDblclkSorted() { ++m_calls["dblclk"]; }
    void OnDblclkPlain() { ++m_calls["dblclk-plain"]; }
    void OnPush() { ++m_calls["push"]; }
};

// Follows one dialog through both directions: members to controls at creation and on
// UpdateData(false), then controls to members on UpdateData(true). The first direction must leave
// m_calls empty although it changes the edit's text.
TEST(Dialog, ExchangeMovesMembersWithNotificationsIgnored) {
    CProbeDlg dlg;
    ASSERT_TRUE(dlg.Create());
    CDialogDriver drv(dlg);
    EXPECT_TRUE(drv.IsOpen()); // the template says visible
    // OnInitDialog moved the members in; the edit's change was not reported.
    EXPECT_EQ(drv.Text(10), "初め");
    EXPECT_EQ(drv.Text(11), "7");
    EXPECT_TRUE(drv.Checked(12));
    EXPECT_FALSE(drv.Checked(13));
    EXPECT_TRUE(dlg.m_calls.empty());

    dlg.m_strText = QStringLiteral("次");
    EXPECT_TRUE(dlg.UpdateData(false));
    EXPECT_EQ(drv.Text(10), "次");
    EXPECT_TRUE(dlg.m_calls.empty());

    drv.Type(10, QStringLiteral("ｶﾅ漢"));
    EXPECT_EQ(dlg.m_calls["change"], 4); // cleared, then three characters
    EXPECT_EQ(dlg.m_strText, "次");      // typing moves nothing by itself
    // The blanks around the number are accepted by the exchange, which gives -12.
    drv.Type(11, " -12 ");
    drv.Click(12);
    drv.Click(13);
    dlg.GetListBox(14)->AddString("b");
    dlg.GetListBox(14)->AddString("a");
    drv.ClickItem(14, 1);
    EXPECT_TRUE(dlg.UpdateData(true));
    EXPECT_EQ(dlg.m_strText, "ｶﾅ漢");
    EXPECT_EQ(dlg.m_nNumber, -12);
    EXPECT_EQ(dlg.m_bAuto, 0);  // an automatic box ticks itself
    EXPECT_EQ(dlg.m_bPlain, 0); // a plain one does not
    EXPECT_EQ(dlg.m_nIndex, 1);
    EXPECT_EQ(dlg.m_calls["auto"], 1);
    // The click on the plain box is reported even though the box keeps its state; ticking it would
    // be the handler's business.
    EXPECT_EQ(dlg.m_calls["plain"], 1);

    EXPECT_EQ(drv.Text(18), "<b>ラベル</b>"); // labels show text as it is
    EXPECT_FALSE(dlg.GetDlgItem(17)->isEnabled());
    EXPECT_TRUE(qobject_cast<QLineEdit*>(dlg.GetDlgItem(11))->isReadOnly() == false);
    EXPECT_TRUE(qobject_cast<QLineEdit*>(dlg.GetDlgItem(17))->isReadOnly());
}

// A number must be the whole text apart from blanks and a sign: "4x" and "1.5" are refused, not
// cut to 4 and 1. The last row has eleven digits and does not fit a 32-bit int, whose largest
// value is 2147483647.
TEST(Dialog, NumberExchangeRefusesOtherText) {
    const struct {
        const char* pszTyped;
        bool bOk;
        int nValue;
    } kRows[] = {
        {"42", true, 42}, {" +3", true, 3},  {"-0", true, 0},           {"4x", false, 7},
        {"", false, 7},   {"1.5", false, 7}, {"99999999999", false, 7},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.pszTyped);
        // Declared before the dialog, so it is still in place when the dialog goes. The new dialog
        // in each row starts again from m_nNumber 7 and m_bAuto 1.
        CMessageCapture capture;
        CProbeDlg dlg;
        ASSERT_TRUE(dlg.Create());
        CDialogDriver drv(dlg);
        drv.Type(11, row.pszTyped);
        drv.Type(10, "text");
        // Unticks the box on screen. Whether m_bAuto follows to 0 then tells if the exchange got
        // past the number.
        drv.Click(12);
        EXPECT_EQ(dlg.UpdateData(true), row.bOk);
        EXPECT_EQ(dlg.m_nNumber, row.nValue);
        EXPECT_EQ(dlg.m_strText, "text"); // exchanged before the number
        if (row.bOk) {
            EXPECT_TRUE(capture.m_records.empty());
            EXPECT_EQ(dlg.m_bAuto, 0);
        } else {
            ASSERT_EQ(capture.m_records.size(), 1u);
            EXPECT_EQ(capture.m_records[0].strText, "整数を入力してください。");
            EXPECT_TRUE(capture.m_records[0].bBeep);
            EXPECT_EQ(dlg.m_bAuto, 1); // the exchange stopped at the number
            // Edit 10 and box 12 were used after edit 11, so focus here shows that the refusal
            // leads the user back to the field at fault.
            EXPECT_EQ(dlg.GetSafeHwnd()->focusWidget(), dlg.GetDlgItem(11));
        }
    }
}

// Both lists have a bound handler and one entry; they differ in the "notify" style, so that style
// alone decides which double click is counted.
TEST(Dialog, ListDoubleClickReachesOnlyANotifyingList) {
    CProbeDlg dlg;
    ASSERT_TRUE(dlg.Create());
    CDialogDriver drv(dlg);
    for (int nID : {14, 16})
        dlg.GetListBox(nID)->AddString("entry");
    drv.DoubleClickItem(16, 0);
    EXPECT_EQ(dlg.m_calls["dblclk-plain"], 0);
    drv.DoubleClickItem(14, 0);
    EXPECT_EQ(dlg.m_calls["dblclk"], 1);
    EXPECT_EQ(drv.CurSel(14), 0);
}

// Each row ends, or fails to end, a modal run in its own way. In the "left open" row button 15
// closes nothing, so its IDCANCEL shows how RunModal finishes a dialog that the callback leaves
// open.
TEST(Dialog, ModalRunsEndByOkCancelEnterEscAndClose) {
    const struct {
        const char* pszHow;
        std::function<void(CDialogDriver&, CDialog&)> fn;
        int nResult;
    } kRows[] = {
        {"OK", [](CDialogDriver& d, CDialog&) { d.Click(IDOK); }, IDOK},
        {"Cancel", [](CDialogDriver& d, CDialog&) { d.Click(IDCANCEL); }, IDCANCEL},
        {"Enter in an edit", [](CDialogDriver& d, CDialog&) { d.Key(Qt::Key_Return, 10); }, IDOK},
        {"Esc", [](CDialogDriver& d, CDialog&) { d.Key(Qt::Key_Escape, 10); }, IDCANCEL},
        {"Close", [](CDialogDriver&, CDialog& dlg) { dlg.GetSafeHwnd()->close(); }, IDCANCEL},
        {"left open", [](CDialogDriver& d, CDialog&) { d.Click(15); }, IDCANCEL},
        {"OK refused",
         [](CDialogDriver& d, CDialog&) {
             // "x" is no number, so the exchange that OK starts fails and the dialog stays. The
             // row's IDCANCEL comes from the same ending as "left open", and the message box goes
             // to the row's capture.
             d.Type(11, "x");
             d.Click(IDOK);
             EXPECT_TRUE(d.IsOpen());
         },
         IDCANCEL},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.pszHow);
        CMessageCapture capture;
        CProbeDlg dlg;
        const int nResult = RunModal(dlg, [&](CDialogDriver& d) { row.fn(d, dlg); });
        EXPECT_EQ(nResult, row.nResult);
        EXPECT_EQ(dlg.GetSafeHwnd(), nullptr); // the window lives for one run
        // Asked with count(), which inserts nothing. Filling edit 10 at the start of the run must
        // not be reported, and no row changes its text.
        EXPECT_EQ(dlg.m_calls.count("change"), 0u);
    }
    // A dialog that cannot be run gives -1, which differs from both IDOK and IDCANCEL.
    EXPECT_EQ(CDialog(99999).DoModal(), -1);
}

// Uses DoModal's own event loop without RunModal. The timer is set before DoModal blocks and fires
// once the loop turns, so its code runs with the window already open. Return in the window must
// end the loop, or DoModal would not come back.
TEST(Dialog, ModalLoopRunsUntilTheDialogEnds) {
    CProbeDlg dlg;
    QTimer::singleShot(0, [&] {
        CDialogDriver drv(dlg);
        EXPECT_TRUE(drv.IsOpen());
        EXPECT_TRUE(dlg.GetSafeHwnd()->isModal());
        drv.Type(10, "終");
        drv.Key(Qt::Key_Return);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_strText, "終");
}

// Separates the three stages of a modeless dialog's end: OK hides the window, DestroyWindow drops
// the handle at once, and the widget itself is deleted when its deferred deletion is processed.
TEST(Dialog, ModelessWindowIsDestroyedOnRequest) {
    CProbeDlg dlg;
    ASSERT_TRUE(dlg.Create());
    EXPECT_FALSE(dlg.Create()); // one window at a time
    CDialogDriver(dlg).Click(IDOK);
    EXPECT_FALSE(CDialogDriver(dlg).IsOpen()); // EndDialog only hides a modeless dialog
    ASSERT_NE(dlg.GetSafeHwnd(), nullptr);
    // A QPointer becomes null when its widget is deleted, so it can be asked after the dialog has
    // let go of the window.
    QPointer<QWidget> pWnd = dlg.GetSafeHwnd();
    dlg.DestroyWindow();
    EXPECT_EQ(dlg.m_nDestroyed, 1);
    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr);
    EXPECT_EQ(dlg.GetDlgItem(10), nullptr);
    EXPECT_FALSE(dlg.UpdateData(true));
    // No event loop runs in this test, so the deferred deletion has to be delivered by hand before
    // the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pWnd.isNull());
    // A second call finds no window and must not report the destruction again: the count stays 1.
    dlg.DestroyWindow();
    EXPECT_EQ(dlg.m_nDestroyed, 1);
}

TEST(Dialog, MovesToTheTopRightCorner) {
    for (int nID : {105, 107}) {
        CDialog dlg(nID);
        ASSERT_TRUE(dlg.Create());
        dlg.GetSafeHwnd()->show();
        // Taken before the move, to show that moving leaves the size alone.
        const QSize size = dlg.GetSafeHwnd()->size();
        dlg.MoveToTopRight();
        const QRect rcScreen = dlg.GetSafeHwnd()->screen()->geometry();
        const QRect rcFrame = dlg.GetSafeHwnd()->frameGeometry();
        // QRect::right() is left + width - 1 for both rectangles, so equal values mean that the
        // frame, not just the client area, touches the screen's edge.
        EXPECT_EQ(rcFrame.right(), rcScreen.right());
        EXPECT_EQ(rcFrame.top(), rcScreen.top());
        EXPECT_EQ(dlg.GetSafeHwnd()->size(), size);
    }
}

// Dialog units follow the dialog font: a full-width character is 8 units wide and a line 8
// units high, and every text of the templates fits its control.
TEST(Dialog, DialogUnitsFitTheJapaneseTexts) {
    for (int nID : {105, 107, 900}) {
        SCOPED_TRACE(nID);
        // Both branches have to give the same type: the unique_ptr to CProbeDlg converts to one to
        // CDialog.
        std::unique_ptr<CDialog> pDlg =
            nID == 900 ? std::make_unique<CProbeDlg>() : std::make_unique<CDialog>(nID);
        ASSERT_TRUE(pDlg->Create());
        pDlg->GetSafeHwnd()->show();
        const QFontMetrics fm(pDlg->GetDialogFont());
        EXPECT_EQ(QFontInfo(pDlg->GetDialogFont()).family(),
                  FontMapper::InstalledFamily("IPAGothic"));
        EXPECT_EQ(fm.horizontalAdvance(QStringLiteral("漢")),
                  pDlg->MapDialogRect(QRect(0, 0, 8, 8)).width());
        EXPECT_EQ(fm.horizontalAdvance(QStringLiteral("ｶ")),
                  pDlg->MapDialogRect(QRect(0, 0, 4, 8)).width());
        EXPECT_EQ(fm.boundingRect(QRect(0, 0, 1000, 1000), 0, QStringLiteral("漢")).height(),
                  pDlg->MapDialogRect(QRect(0, 0, 8, 8)).height());
        const CDialogTemplate& tmpl = pDlg->GetTemplate();
        EXPECT_EQ(pDlg->GetSafeHwnd()->size(),
                  pDlg->MapDialogRect(QRect(QPoint(0, 0), tmpl.sizeDlu)).size());
        EXPECT_EQ(pDlg->GetSafeHwnd()->windowTitle(), tmpl.strCaption);
        // Direct children only: the inner widgets of a control, such as a list's viewport, would
        // spoil the comparison with the number of template items.
        const QList<QWidget*> controls =
            pDlg->GetSafeHwnd()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        ASSERT_EQ(size_t(controls.size()), tmpl.items.size());
        for (size_t i = 0; i < tmpl.items.size(); ++i) {
            const CDialogItemTemplate& item = tmpl.items[i];
            SCOPED_TRACE(item.strText.toStdString());
            const QRect rc = pDlg->MapDialogRect(item.rcDlu);
            // By ID and place: group boxes are restacked behind the others.
            QWidget* pCtrl = nullptr;
            // A list box keeps a whole number of rows: it may end up to one row shorter.
            auto placed = [&rc](QWidget* p) {
                // With a template height of 100 and rows of 16, heights from 85 to 100 pass and 84
                // does not.
                const QRect geo = p->geometry();
                if (auto* pList = qobject_cast<CListBox*>(p))
                    return geo.topLeft() == rc.topLeft() && geo.width() == rc.width() &&
                           geo.height() <= rc.height() &&
                           geo.height() > rc.height() - pList->RowHeight();
                return geo == rc;
            };
            // The object name carries the control's ID as text. Place and ID must both match, so
            // controls that share an ID are still told apart.
            for (QWidget* p : controls)
                if (placed(p) && p->objectName() == QString::number(item.nID))
                    pCtrl = p;
            ASSERT_NE(pCtrl, nullptr);
            // The checks depend on the widget's class. Group boxes and list boxes match none of
            // the branches; for them the place found above is the whole check.
            if (auto* pLabel = qobject_cast<QLabel*>(pCtrl)) {
                EXPECT_LE(pLabel->heightForWidth(rc.width()), rc.height());
                EXPECT_LE(fm.boundingRect(rc, Qt::TextWordWrap, item.strText).height(),
                          rc.height());
            } else if (auto* pBox = qobject_cast<QCheckBox*>(pCtrl)) {
                EXPECT_LE(pBox->sizeHint().width(), rc.width());
                EXPECT_LE(fm.boundingRect(rc, 0, item.strText).height(), rc.height());
            } else if (auto* pButton = qobject_cast<QPushButton*>(pCtrl)) {
                // The caption has to leave eight pixels of the button's width free.
                EXPECT_LE(fm.horizontalAdvance(item.strText) + 8, rc.width());
                EXPECT_LE(pButton->sizeHint().height(), rc.height());
                EXPECT_EQ(pButton->isDefault(), bool(item.nStyle & DS_DEFAULT));
            } else if (auto* pEdit = qobject_cast<QLineEdit*>(pCtrl)) {
                EXPECT_LE(pEdit->sizeHint().height(), rc.height());
            }
        }
    }
}

// The template gives just a size and a font; caption, styles and controls are left out, and
// parsing must accept that.
TEST(Dialog, OtherFacesKeepTheirPointSize) {
    CDialogTemplate tmpl;
    QString strError;
    ASSERT_TRUE(CDialogTemplate::Parse(
        R"({"size": [10, 10], "font": {"face": "IPAMincho", "points": 12}})", &tmpl, &strError));
    CDialog dlg(tmpl);
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(QFontInfo(dlg.GetDialogFont()).family(), FontMapper::InstalledFamily("IPAMincho"));
    EXPECT_EQ(dlg.GetDialogFont().pointSize(), 12);
    EXPECT_FALSE(dlg.GetSafeHwnd()->isVisible()); // not a visible template
}

// Both boxes take their caption from string 57344. They differ only in the beep flag, and the
// records must keep the order of the calls.
TEST(Dialog, MessageBoxesGoToTheHookWithCaptionAndBeep) {
    CMessageCapture capture;
    EXPECT_EQ(CMessageBox::Show(nullptr, "一", CMessageBox::Beep), IDOK);
    EXPECT_EQ(CMessageBox::Show(nullptr, "二", CMessageBox::NoBeep), IDOK);
    const QString strCaption = LoadResString(57344);
    EXPECT_FALSE(strCaption.isEmpty());
    EXPECT_EQ(capture.m_records, (std::vector<CMessageBoxRecord>{{"一", strCaption, true},
                                                                 {"二", strCaption, false}}));
}

// The answer object stands in for the user: a colour ends the run with IDOK, no value ends it with
// IDCANCEL and the initial colour stays. It also records the colour with which the dialog was
// opened.
TEST(Dialog, ColorDialogAnswersThroughTheHook) {
    const struct {
        COLORREF clrInit;
        std::optional<COLORREF> answer;
        int nResult;
        COLORREF clrResult;
    } kRows[] = {
        {RGB(0, 0, 0), RGB(1, 2, 3), IDOK, RGB(1, 2, 3)},
        {RGB(9, 9, 9), std::nullopt, IDCANCEL, RGB(9, 9, 9)},
    };
    for (const auto& row : kRows) {
        CColorAnswer answer(row.answer);
        CColorDialog dlg(row.clrInit);
        EXPECT_EQ(dlg.DoModal(), row.nResult);
        EXPECT_EQ(dlg.GetColor(), row.clrResult);
        EXPECT_EQ(answer.m_initial, std::vector<COLORREF>{row.clrInit});
    }
    EXPECT_EQ(CColorDialog().GetColor(), RGB(0, 0, 0));
}

} // namespace
