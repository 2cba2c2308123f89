#include "dialogs/TitleListDlg.h"

#include "dialogs/ProfileCheckText.h"
#include "platform/ListBox.h"
#include "platform/MessageBox.h"
#include "platform/WinApp.h"
#include "res/Resource.h"
#include "res/ResourceIds.h"
#include "settings/Cp932.h"
#include "settings/EditHistory.h"
#include "settings/ProfileCopy.h"
#include "settings/ProfileFileCheck.h"
#include "settings/ProfileKeys.h"
#include "settings/ProfileStore.h"
#include "settings/ProfileText.h"
#include "settings/TitleImport.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

const QString kListSection = QStringLiteral("CurSetting");
const QString kListKey = QStringLiteral("Titles");
using ProfileKeys::kOption;
// Ends every name in the stored list, so no name can hold it.
constexpr QChar kSeparator = u'|';

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

// What the profile store refuses to write: a line break or NUL ends a line or a string, and half
// of a surrogate pair is no character in any encoding.
bool CannotBeStored(const QString& str) {
    for (qsizetype i = 0; i < str.size(); ++i) {
        const QChar c = str[i];
        if (c == u'\r' || c == u'\n' || c == QChar(0))
            return true;
        if (c.isHighSurrogate() && i + 1 < str.size() && str[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

// The step's name for the stored list strOld becoming strNew: titles added, deleted, or both;
// 0 when no title comes or goes (the step is then named after what else it changes).
int ListChangeName(const QString& strOld, const QString& strNew) {
    auto names = [](const QString& str) {
        QSet<QString> set;
        for (const QString& strName : str.split(kSeparator, Qt::SkipEmptyParts))
            set.insert(CListBox::Folded(strName));
        return set;
    };
    const QSet<QString> oldNames = names(strOld);
    const QSet<QString> newNames = names(strNew);
    const bool bAdded = !(newNames - oldNames).isEmpty();
    const bool bDeleted = !(oldNames - newNames).isEmpty();
    if (!bAdded && !bDeleted)
        return 0;
    if (bAdded && bDeleted)
        return IDS_STEP_TITLE_LIST;
    return bAdded ? IDS_STEP_TITLE_ADD : IDS_STEP_TITLE_DELETE;
}

} // namespace

int TitleNameProblem(const QString& strName) {
    if (CannotBeStored(strName))
        return IDS_TITLE_NAME_BAD_CHAR;
    if (strName.contains(kSeparator))
        return IDS_TITLE_HAS_SEPARATOR;
    // Sections are matched and written without the blanks around their names, so " A" would
    // share the section of "A" and read back as "A" from the file.
    if (!strName.isEmpty() && (IsBlank(strName.front()) || IsBlank(strName.back())))
        return IDS_TITLE_NAME_BLANKS;
    if (Cp932::ByteLength(strName) > kMaxProfileValueBytes)
        return IDS_TITLE_NAME_TOO_LONG;
    return 0;
}

bool RefuseTitleName(QWidget* pOwner, const QString& strName) {
    const int nIDS = TitleNameProblem(strName);
    if (nIDS == 0)
        return false;
    CMessageBox::Show(pOwner, LoadResString(nIDS), CMessageBox::Beep);
    return true;
}

CTitleListDlg::CTitleListDlg(QWidget* pParentWnd) : CDialog(IDD, pParentWnd) {
    BindNotify(IDC_TITLE_LIST, LBN_DBLCLK, &CTitleListDlg::OnDblclkList);
    BindNotify(IDC_TITLE_ADD, BN_CLICKED, &CTitleListDlg::OnAdd);
    BindNotify(IDC_TITLE_DELETE, BN_CLICKED, &CTitleListDlg::OnDelete);
    BindNotify(IDC_TITLE_IMPORT, BN_CLICKED, &CTitleListDlg::OnImport);
}

void CTitleListDlg::DoDataExchange(CDataExchange* pDX) {
    DDX_Text(pDX, IDC_TITLE_NAME, m_strTitle);
}

CListBox* CTitleListDlg::List() const {
    return GetListBox(IDC_TITLE_LIST);
}

void CTitleListDlg::Complain(int nIDS) {
    CMessageBox::Show(GetSafeHwnd(), LoadResString(nIDS), CMessageBox::Beep);
}

bool CTitleListDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (m_strSection.isEmpty())
        m_strSection = kListSection;
    if (m_strKey.isEmpty())
        m_strKey = kListKey;
    const QString strFirst = m_strSection == kOption ? kOption : ProfileKeys::kDefaultTitle;
    // A name the caller hands in is kept: it is the title the caller is working on.
    if (m_strTitle.isEmpty())
        m_strTitle =
            GetAppProfile().GetProfileString(m_strSection, ProfileKeys::kCurTitle, strFirst);
    CListBox* pList = List();
    pList->AddString(strFirst);
    // Read whole: a list cut at the profile's usual length would be stored cut by OK.
    const QString strStored = GetAppProfile().GetProfileStringWhole(kListSection, kListKey, {});
    // Each name once, as FindStringExact sees names (the case of ASCII letters aside), and all
    // in one go: a list of thousands of titles opens at once.
    QSet<QString> seen{CListBox::Folded(strFirst)};
    QStringList names;
    for (const QString& strName : strStored.split(kSeparator, Qt::SkipEmptyParts)) {
        const QString strFolded = CListBox::Folded(strName);
        if (!seen.contains(strFolded)) {
            seen.insert(strFolded);
            names << strName;
        }
    }
    pList->AddStrings(names);
    UpdateData(false);
    return true;
}

void CTitleListDlg::OnAdd() {
    UpdateData(true);
    if (RefuseTitleName(GetSafeHwnd(), m_strTitle))
        return;
    if (List()->FindStringExact(-1, m_strTitle) != LB_ERR) {
        Complain(IDS_TITLE_REGISTERED);
        return;
    }
    List()->AddString(m_strTitle);
}

void CTitleListDlg::OnDelete() {
    UpdateData(true);
    CListBox* pList = List();
    const int nSel = pList->GetCurSel();
    if (nSel != LB_ERR) {
        pList->DeleteString(nSel);
        return;
    }
    const int nFound = pList->FindStringExact(-1, m_strTitle);
    if (nFound != LB_ERR) {
        pList->DeleteString(nFound);
        m_strTitle.clear();
        UpdateData(false);
        return;
    }
    Complain(IDS_TITLE_NOT_SELECTED);
}

void CTitleListDlg::OnDblclkList() {
    const int nSel = List()->GetCurSel();
    if (nSel == LB_ERR)
        return;
    m_strTitle = List()->GetText(nSel);
    UpdateData(false);
}

void CTitleListDlg::OnOK() {
    UpdateData(true);
    if (m_strTitle.isEmpty()) {
        Complain(IDS_TITLE_NOT_GIVEN);
        return;
    }
    if (RefuseTitleName(GetSafeHwnd(), m_strTitle))
        return;
    const CListBox* pList = List();
    QString strList;
    for (int i = 0; i < pList->GetCount(); ++i) {
        // An entry read with a line break in it would make the store refuse the whole list.
        if (!CannotBeStored(pList->GetText(i)))
            strList += pList->GetText(i) + kSeparator;
    }
    const int nIDS =
        ListChangeName(GetAppProfile().GetProfileStringWhole(m_strSection, m_strKey, {}), strList);
    CEditStep step(nIDS ? LoadResString(nIDS) : QString());
    GetAppProfile().WriteProfileString(m_strSection, m_strKey, strList);
    CDialog::OnOK();
}

void CTitleListDlg::OnImport() {
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return;
    CProfileStore& profile = GetAppProfile();
    QString strPath = QFileInfo(profile.GetPath()).absolutePath();
    if (!pApp->DoPromptFileName(&strPath, LoadResString(IDS_IMPORT_CAPTION),
                                LoadResString(IDS_FILE_FILTER), true))
        return;
    const QByteArray path = QFile::encodeName(strPath);
    const CProfileFileCheck::CResult check = CProfileFileCheck::Check(path);
    // Read-only is no matter here: the file is only read.
    if (!check.IsOpenable()) {
        pApp->DoMessageBox(ProfileCheckText(check, strPath));
        return;
    }
    if (CProfileCopy::IsSameFile(path, profile.GetFilePath())) {
        pApp->DoMessageBox(LoadResString(IDS_FILE_SAME_FILE).arg(strPath));
        return;
    }
    const CTitleImport import(path);
    const QStringList titles = import.Titles();
    if (titles.isEmpty()) {
        pApp->DoMessageBox(LoadResString(IDS_IMPORT_NONE).arg(strPath));
        return;
    }
    int nImported = 0;
    int nPicturesMissed = 0;
    for (const QString& strTitle : titles) {
        if (CTitleImport::HasTitle(profile, strTitle) &&
            pApp->DoQuestionBox(LoadResString(IDS_IMPORT_REPLACE).arg(strTitle)) != IDYES)
            continue;
        int nMissed = 0;
        if (!import.Import(profile, strTitle, &nMissed)) {
            // The store has said why; the titles after it would fail the same way.
            pApp->DoMessageBox(LoadResString(IDS_IMPORT_FAILED).arg(strTitle));
            break;
        }
        nPicturesMissed += nMissed;
        ++nImported;
        if (List()->FindStringExact(-1, strTitle) == LB_ERR)
            List()->AddString(strTitle);
    }
    if (nPicturesMissed > 0)
        pApp->DoMessageBox(LoadResString(IDS_FILE_PICTURES_MISSED).arg(nPicturesMissed));
    if (nImported > 0)
        pApp->DoMessageBox(LoadResString(IDS_IMPORT_DONE).arg(nImported));
}
