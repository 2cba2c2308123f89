/*
 * Lets the user type or pick two titles and stores them in the profile. A title picked from the
 * list is written at once by SelectTitle, while typed ones wait for OnOK. UpdateData moves text
 * between the controls and the members through DoDataExchange, so SelectTitle and OnOK read the
 * controls before they use a member.
 */
#include "dialogs/OddEvenDlg.h"

#include "dialogs/TitleListDlg.h"
#include "res/Resource.h"
#include "res/ResourceIds.h"
#include "settings/EditHistory.h"
#include "settings/ProfileKeys.h"
#include "settings/ProfileStore.h"

#include <QWidget>

namespace {

using ProfileKeys::kOption;
// The odd title is kept under kCurTitle, not a key of its own, so a write here changes what other
// readers of that key get.
const QString& kOddKey = ProfileKeys::kCurTitle;
const QString& kEvenKey = ProfileKeys::kCurTitle2;

} // namespace

COddEvenDlg::COddEvenDlg(QWidget* pParentWnd) : CDialog(IDD, pParentWnd) {
    BindNotify(IDC_ODD_SELECT, BN_CLICKED, &COddEvenDlg::OnSelectOdd);
    BindNotify(IDC_EVEN_SELECT, BN_CLICKED, &COddEvenDlg::OnSelectEven);
}

void COddEvenDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_ODD_TITLE, m_strOddTitle);
    DDX_Text(pDX, IDC_EVEN_TITLE, m_strEvenTitle);
}

bool COddEvenDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CProfileStore& profile = GetAppProfile();
    m_strOddTitle = profile.GetProfileString(kOption, kOddKey, ProfileKeys::kDefaultTitle);
    // The odd title just read is the default, so a profile without an even title shows the same
    // one twice.
    m_strEvenTitle = profile.GetProfileString(kOption, kEvenKey, m_strOddTitle);
    UpdateData(false);
    return true;
}

void COddEvenDlg::SelectTitle(QString& strTitle, const QString& strKey) {
    // Both boxes are read first, because the last UpdateData writes both and would otherwise undo
    // text typed in the other one. strTitle refers to a member, so it holds the typed text from
    // here on.
    UpdateData(true);
    CTitleListDlg dlg(nullptr);
    dlg.m_strTitle = strTitle;
    if (dlg.DoModal() != IDOK || RefuseTitleName(GetSafeHwnd(), dlg.m_strTitle))
        return;
    strTitle = dlg.m_strTitle;
    // Stored at once: the caller repaints after Cancel too.
    GetAppProfile().WriteProfileString(kOption, strKey, strTitle);
    UpdateData(false);
}

void COddEvenDlg::OnSelectOdd() {
    SelectTitle(m_strOddTitle, kOddKey);
}

void COddEvenDlg::OnSelectEven() {
    SelectTitle(m_strEvenTitle, kEvenKey);
}

void COddEvenDlg::OnOK() {
    UpdateData(true);
    if (m_strOddTitle.isEmpty() || m_strEvenTitle.isEmpty())
        return;
    const struct {
        const QString& strTitle;
        int nIDC;
    } kNames[] = {{m_strOddTitle, IDC_ODD_TITLE}, {m_strEvenTitle, IDC_EVEN_TITLE}};
    // Both names are checked before either is written, so a refused even title leaves the odd one
    // unwritten too. The focus goes to the box that was refused.
    for (const auto& name : kNames) {
        if (RefuseTitleName(GetSafeHwnd(), name.strTitle)) {
            if (QWidget* pEdit = GetDlgItem(name.nIDC))
                pEdit->setFocus();
            return;
        }
    }
    CProfileStore& profile = GetAppProfile();
    profile.WriteProfileString(kOption, kOddKey, m_strOddTitle);
    profile.WriteProfileString(kOption, kEvenKey, m_strEvenTitle);
    EndDialog(IDOK);
}

// The step is made before the dialog and lasts until the return, so writes made by its buttons
// fall within it.
int RunSpecialDialog(CZarvokView*) {
    // The titles picked are stored at once: with OK's, one step.
    CEditStep step(LoadResString(IDS_STEP_SPECIAL));
    COddEvenDlg dlg(nullptr);
    return dlg.DoModal();
}
