/*
 * Plays the user of a dialog by sending Qt key, mouse and input method events to the controls
 * found by their IDs. RunModal ties this to DoModal, which blocks: a modal hook calls the test's
 * function while the dialog is open. The message and colour helpers work through hooks as well,
 * installed by their constructors. When done, each clears its hook and does not put an earlier one
 * back, so two helpers of the same kind must not overlap.
 */
#include "DialogDriver.h"

#include "platform/ListBox.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

// A missing control is recorded as a failure but does not stop the test; callers get null, and
// their casts pass it on to their own checks.
QWidget* CDialogDriver::Item(int nID) const {
    QWidget* pCtrl = m_dlg.GetDlgItem(nID);
    EXPECT_NE(pCtrl, nullptr) << "no control " << nID;
    return pCtrl;
}

void CDialogDriver::Type(int nID, const QString& str) {
    auto* pEdit = qobject_cast<QLineEdit*>(Item(nID));
    ASSERT_NE(pEdit, nullptr) << "control " << nID << " is no edit";
    pEdit->setFocus();
    pEdit->selectAll();
    // An empty edit gets no Backspace, so it sees only the keys for str.
    if (!pEdit->text().isEmpty())
        QTest::keyClick(pEdit, Qt::Key_Backspace);
    TypeOn(nID, str);
}

void CDialogDriver::TypeOn(int nID, const QString& str) {
    auto* pEdit = qobject_cast<QLineEdit*>(Item(nID));
    ASSERT_NE(pEdit, nullptr) << "control " << nID << " is no edit";
    // Focus set this way does not select the text, as tabbing into the edit would, so the caret
    // stays and nothing is overwritten.
    pEdit->setFocus();
    // Per character: QTest::keyClicks takes Latin-1 only.
    for (char32_t c : str.toUcs4())
        QTest::sendKeyEvent(QTest::Click, pEdit, Qt::Key_unknown, QString::fromUcs4(&c, 1),
                            Qt::NoModifier);
}

// The whole string arrives in one event with no key presses, which is how text from a Japanese
// input method reaches an edit.
void CDialogDriver::Commit(int nID, const QString& str) {
    auto* pEdit = qobject_cast<QLineEdit*>(Item(nID));
    ASSERT_NE(pEdit, nullptr) << "control " << nID << " is no edit";
    pEdit->setFocus();
    QInputMethodEvent commit;
    commit.setCommitString(str);
    QApplication::sendEvent(pEdit, &commit);
}

void CDialogDriver::Paste(int nID, const QString& str) {
    auto* pEdit = qobject_cast<QLineEdit*>(Item(nID));
    ASSERT_NE(pEdit, nullptr) << "control " << nID << " is no edit";
    pEdit->setFocus();
    // The clipboard keeps str afterwards; its former content is not restored.
    QGuiApplication::clipboard()->setText(str);
    pEdit->paste();
}

void CDialogDriver::Click(int nID) {
    auto* pButton = qobject_cast<QAbstractButton*>(Item(nID));
    ASSERT_NE(pButton, nullptr) << "control " << nID << " is no button";
    QTest::mouseClick(pButton, Qt::LeftButton);
}

void CDialogDriver::ClickItem(int nID, int nIndex) {
    CListBox* pList = m_dlg.GetListBox(nID);
    ASSERT_NE(pList, nullptr) << "control " << nID << " is no list box";
    ASSERT_LT(nIndex, pList->GetCount());
    // An item out of view has its rectangle outside the viewport, so the list must scroll before
    // the point is computed.
    pList->scrollToItem(pList->item(nIndex));
    QTest::mouseClick(pList->viewport(), Qt::LeftButton, {},
                      pList->visualItemRect(pList->item(nIndex)).center());
}

void CDialogDriver::DoubleClickItem(int nID, int nIndex) {
    CListBox* pList = m_dlg.GetListBox(nID);
    ASSERT_NE(pList, nullptr) << "control " << nID << " is no list box";
    ASSERT_LT(nIndex, pList->GetCount());
    pList->scrollToItem(pList->item(nIndex));
    // Computed once, after scrolling, so that the click and the double click land on the same
    // spot.
    const QPoint pt = pList->visualItemRect(pList->item(nIndex)).center();
    QTest::mouseClick(pList->viewport(), Qt::LeftButton, {}, pt);
    QTest::mouseDClick(pList->viewport(), Qt::LeftButton, {}, pt);
}

void CDialogDriver::Key(Qt::Key key, int nID) {
    // focusWidget is the control that holds the focus within the dialog, even if its window is not
    // the active one.
    QWidget* pTarget = nID ? Item(nID) : m_dlg.GetSafeHwnd()->focusWidget();
    ASSERT_NE(pTarget, nullptr);
    QTest::keyClick(pTarget, key);
}

// Tries a list box, a drop-down list and then a table. An ID that is none of these gives an empty
// list without a failure.
QStringList CDialogDriver::Items(int nID) const {
    QStringList items;
    if (CListBox* pList = m_dlg.GetListBox(nID)) {
        for (int i = 0; i < pList->GetCount(); ++i)
            items << pList->GetText(i);
    } else if (auto* pCombo = qobject_cast<QComboBox*>(m_dlg.GetDlgItem(nID))) {
        for (int i = 0; i < pCombo->count(); ++i)
            items << pCombo->itemText(i);
    } else if (auto* pView = qobject_cast<QAbstractItemView*>(m_dlg.GetDlgItem(nID))) {
        // A table lists its model's rows, by their first column.
        for (int i = 0; pView->model() && i < pView->model()->rowCount(); ++i)
            items << pView->model()->index(i, 0).data().toString();
    }
    return items;
}

int CDialogDriver::CurSel(int nID) const {
    if (auto* pCombo = qobject_cast<QComboBox*>(m_dlg.GetDlgItem(nID)))
        return pCombo->currentIndex();
    CListBox* pList = m_dlg.GetListBox(nID);
    return pList ? pList->GetCurSel() : LB_ERR;
}

// setCurrentIndex works on a disabled box too, hence the check for that. It does not emit
// activated, which Qt keeps for choices by the user, so the signal is sent by hand, even when
// nIndex was already current.
void CDialogDriver::Choose(int nID, int nIndex) {
    auto* pCombo = qobject_cast<QComboBox*>(Item(nID));
    ASSERT_TRUE(pCombo) << "control " << nID << " is no drop-down list";
    ASSERT_TRUE(pCombo->isEnabled()) << "control " << nID << " is disabled";
    ASSERT_LT(nIndex, pCombo->count());
    pCombo->setCurrentIndex(nIndex);
    Q_EMIT pCombo->activated(nIndex);
}

// A control that is no button counts as not checked.
bool CDialogDriver::Checked(int nID) const {
    auto* pButton = qobject_cast<QAbstractButton*>(Item(nID));
    return pButton && pButton->isChecked();
}

bool CDialogDriver::IsOpen() const {
    // The window may already be gone once the dialog has closed, so it is tested before its
    // visibility.
    return m_dlg.GetSafeHwnd() && m_dlg.GetSafeHwnd()->isVisible();
}

int RunModal(CDialog& dlg, const std::function<void(CDialogDriver&)>& fn) {
    bool bRan = false;
    CDialog::SetModalHook([&](CDialog& d) {
        // Dialogs that dlg opens in turn come through the same hook and are passed over.
        if (&d != &dlg)
            return;
        bRan = true;
        CDialogDriver driver(d);
        fn(driver);
    });
    const int nResult = dlg.DoModal();
    CDialog::SetModalHook({});
    // If the dialog never opened, fn and its expectations would not have run and the test could
    // pass without checking anything.
    EXPECT_TRUE(bRan) << "the dialog did not open";
    return nResult;
}

CMessageCapture::CMessageCapture() {
    // The hook holds this object's address, so the object must stay where it was built until its
    // destructor clears the hook.
    CMessageBox::SetHook([this](const CMessageBoxRecord& record) { m_records.push_back(record); });
}

CMessageCapture::~CMessageCapture() {
    CMessageBox::SetHook({});
}

// A box without the beep or with another caption fails the test here, but its text is still
// returned.
QStringList CMessageCapture::BeepedTexts() const {
    QStringList texts;
    for (const CMessageBoxRecord& record : m_records) {
        EXPECT_TRUE(record.bBeep) << record.strText.toStdString();
        EXPECT_EQ(record.strCaption, QStringLiteral("名刺印刷ソフトZarvok"));
        texts << record.strText;
    }
    return texts;
}

CColorAnswer::CColorAnswer(std::optional<COLORREF> answer) : m_answer(answer) {
    CColorDialog::SetHook([this](COLORREF clrInit) {
        // Recorded before the answer is given, so cancelled colour dialogs count too. nullopt is
        // the answer for Cancel.
        m_initial.push_back(clrInit);
        return m_answer;
    });
}

CColorAnswer::~CColorAnswer() {
    CColorDialog::SetHook({});
}
