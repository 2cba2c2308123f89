/*
 * Fills the about box when it opens: the note goes into the template's text field, and the icon
 * into a label placed over its spot, converted from dialog units to pixels.
 */
#include "app/AboutDlg.h"

#include "platform/Icon.h"
#include "res/ResourceIds.h"

#include <QLabel>

namespace {

// The icon's place in the template, in dialog units.
const QRect kIconRect(11, 10, 20, 20);

const char kNote[] = "この実行ファイルはWin16用です。Windows3.1ユーザー向けに用意させていただきまし"
                     "た。Win32版でもWin32sを組み込めばWindows3.1でも動作しますので今後はそちらをご"
                     "利用ください。";

} // namespace

CAboutDlg::CAboutDlg(QWidget* pParent) : CDialog(IDD_ABOUTBOX, pParent) {}

bool CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetDlgItemText(IDC_ABOUT_TEXT, QString::fromUtf8(kNote));
    if (QWidget* pWnd = GetSafeHwnd()) {
        const QRect rcIcon = MapDialogRect(kIconRect);
        // The dialog's window is the parent and deletes the label along with itself.
        auto* pIcon = new QLabel(pWnd);
        pIcon->setGeometry(rcIcon);
        pIcon->setPixmap(
            LoadResIcon(QStringLiteral("%1.svg").arg(IDR_MAINFRAME)).pixmap(rcIcon.size()));
    }
    return true;
}
