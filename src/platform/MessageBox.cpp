/*
 * Each call first packs its text, caption and beep into a record and offers it to the hook; only
 * when no hook is set does it beep or open a modal box. The hook sits in one function-local
 * static, so setting it redirects every later call.
 */
#include "platform/MessageBox.h"

#include "platform/CaptionFit.h"
#include "platform/Dialog.h"
#include "platform/FrameworkIds.h"
#include "res/Resource.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// Constructed on first use; an empty function means no hook, and SetHook({}) brings the real boxes
// back.
CMessageBox::Hook& TheHook() {
    static CMessageBox::Hook s_fn;
    return s_fn;
}

} // namespace

int CMessageBox::Show(QWidget* pOwner, const QString& strText, EBeep eBeep) {
    const CMessageBoxRecord record{strText, LoadResString(AFX_IDS_APP_TITLE), eBeep == Beep};
    if (TheHook()) {
        TheHook()(record);
        return IDOK;
    }
    if (record.bBeep)
        QApplication::beep();
    QMessageBox box(QMessageBox::NoIcon, record.strCaption, record.strText, QMessageBox::Ok,
                    pOwner ? pOwner : QApplication::activeWindow());
    FitCaption(&box);
    box.exec();
    return IDOK;
}

int CMessageBox::Ask(QWidget* pOwner, const QString& strText) {
    const CMessageBoxRecord record{strText, LoadResString(AFX_IDS_APP_TITLE), false};
    if (TheHook()) {
        TheHook()(record);
        return IDNO;
    }
    QMessageBox box(QMessageBox::NoIcon, record.strCaption, record.strText,
                    QMessageBox::Yes | QMessageBox::No,
                    pOwner ? pOwner : QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::No);
    FitCaption(&box);
    // Anything but Yes, closing the box included, comes back as IDNO.
    return box.exec() == QMessageBox::Yes ? IDYES : IDNO;
}

void CMessageBox::MessageBeep() {
    const CMessageBoxRecord record{{}, {}, true};
    if (TheHook()) {
        TheHook()(record);
        return;
    }
    QApplication::beep();
}

void CMessageBox::SetHook(Hook fn) {
    TheHook() = std::move(fn);
}
