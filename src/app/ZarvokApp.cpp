#include "app/ZarvokApp.h"

#include "app/AboutDlg.h"
#include "app/EditBoundaryFilter.h"
#ifdef ZARVOK_HAVE_CUPS
#include "gdi/printer/CupsSpooler.h"
#endif
#include "app/MainFrame.h"
#include "app/WriteFailureText.h"
#include "app/ZarvokDoc.h"
#include "dialogs/DecoLineDlg.h"
#include "dialogs/ItemInputDlg.h"
#include "dialogs/MergeDlg.h"
#include "dialogs/OddEvenDlg.h"
#include "dialogs/OptionsDlg.h"
#include "dialogs/PictureDlg.h"
#include "dialogs/PrintSidesDlg.h"
#include "dialogs/ProfileCheckText.h"
#include "dialogs/QrCodeDlg.h"
#include "gdi/printer/PrintSpooler.h"
#include "gdi/printer/PrinterPort.h"
#include "platform/FrameworkIds.h"
#include "platform/MessageBox.h"
#include "platform/RecentFileList.h"
#include "platform/SingleDocTemplate.h"
#include "res/Resource.h"
#include "res/ResourceIds.h"
#include "settings/EditHistory.h"
#include "settings/ProfileCopy.h"
#include "settings/ProfileFileCheck.h"
#include "settings/ProfileStore.h"
#include "view/CardEditHooks.h"
#include "view/EditorHooks.h"
#include "view/ZarvokView.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>

const CCmdEntry<CZarvokApp> CZarvokApp::s_commandMap[] = {
    {ID_APP_ABOUT, &CZarvokApp::OnAppAbout, nullptr},
    {ID_FILE_NEW, &CZarvokApp::OnFileNew, &CZarvokApp::OnUpdateFileSwitch},
    {ID_FILE_OPEN, &CZarvokApp::OnFileOpen, &CZarvokApp::OnUpdateFileSwitch},
    {ID_FILE_SAVE, &CZarvokApp::OnFileSave, nullptr},
    {ID_FILE_SAVE_AS, &CZarvokApp::OnFileSaveAs, &CZarvokApp::OnUpdateFileSwitch},
};

CZarvokApp::CZarvokApp() : m_settings(QString()) {
    // The program's own file, whichever profile the user opens. Its values are the window's,
    // not a design's: a file that cannot take one (read-only, say) is no reason for a message
    // box, and a writer holding the lock is waited for only a moment.
    m_settings.SetFilePath(CProfileStore::DefaultFilePath());
    m_settings.SetLockTimeout(std::chrono::milliseconds(250));
}

CZarvokApp::~CZarvokApp() {
    // The history of this run goes with it.
    GetEditHistory().Attach(nullptr);
    // What is still queued is written before the program ends; a failure then has no window.
    GetAppProfile().SetWriteFailureHandler({});
    GetAppProfile().SetWriteBehind(false);
}

bool CZarvokApp::InitInstance() {
    // Qt's print, page setup, colour and message box texts in the program's language.
    LoadQtTranslations(QStringLiteral("ja"));
    // The window never waits for the disk: each write shows at once and is made by a thread of
    // its own, which waits its turn for another writer; only a lock held for longer than a
    // batch tool would wait is reported.
    GetAppProfile().SetWriteBehind(true);
    GetAppProfile().SetWriteFailureHandler([this](const QString&) {
        const QString strReason = WriteFailureText(GetAppProfile().GetLastFailure());
        DoMessageBox(
            LoadResString(IDS_PROFILE_WRITE_FAILED).replace(QStringLiteral("%1"), strReason));
    });

    // アンドゥ and やり直し take back and make again the changes of this run to the profile.
    GetEditHistory().Attach(&GetAppProfile());
    m_pEditBoundaries = std::make_unique<CEditBoundaryFilter>(GetEditHistory());

    // The view opens the editing dialogs through these.
    SetEditorHooks({CreateItemInputDialog, RunOptionsDialog, RunSpecialDialog, RunMergeDialog,
                    RunQrCodeDialog, RunPicturePaste, RunPrintSidesDialog});
    SetCardEditHooks({RunDecoLineDialog, [](CZarvokView* pView) {
                          CPictureDlg dlg(pView);
                          return dlg.DoModal();
                      }});

    SetDialogBkColor();
    LoadStdProfileSettings();
    AddDocTemplate(std::make_unique<CSingleDocTemplate>(
        IDR_MAINFRAME, [] { return std::make_unique<CZarvokDoc>(); }, [] { return new CMainFrame; },
        [](QWidget* pParent) { return new CZarvokView(pParent); }));
    CWinApp::OnFileNew();
    // The file of the command line, checked by main: the window opens on it.
    if (!m_startFile.isEmpty())
        OpenProfile(m_startFile);
    return true;
}

bool CZarvokApp::OnCmdMsg(int nID, int nCode, CCmdUI* pCmdUI) {
    return DispatchCmdMsg(this, s_commandMap, nID, nCode, pCmdUI) ||
           CWinApp::OnCmdMsg(nID, nCode, pCmdUI);
}

void CZarvokApp::WaitForProfileWrites() {
    GetAppProfile().WaitForQueuedWrites();
}

int CZarvokApp::GetProfileInt(const QString& strSection, const QString& strEntry, int nDefault) {
    return m_settings.GetProfileInt(strSection, strEntry, nDefault);
}

bool CZarvokApp::WriteProfileInt(const QString& strSection, const QString& strEntry, int nValue) {
    return m_settings.WriteProfileInt(strSection, strEntry, nValue);
}

QString CZarvokApp::GetProfileString(const QString& strSection, const QString& strEntry,
                                     const QString& strDefault) {
    return m_settings.GetProfileStringWhole(strSection, strEntry, strDefault);
}

bool CZarvokApp::WriteProfileString(const QString& strSection, const QString& strEntry,
                                    const QString& strValue) {
    return m_settings.WriteProfileString(strSection, strEntry, strValue);
}

int CZarvokApp::DoMessageBox(const QString& strPrompt) {
    // The one message-box path of the program: its caption, width and test hook.
    return CMessageBox::Show(GetMainWnd(), strPrompt, CMessageBox::NoBeep);
}

QString CZarvokApp::GetPrinterPort(QPrinter* pPrinter) {
    // Only native output is looked up as a CUPS queue. For other formats, and for a queue without
    // a device URI, the base class gives the answer.
    if (pPrinter->outputFormat() == QPrinter::NativeFormat) {
        const QString strUri = PrinterDeviceUri(pPrinter->printerName());
        if (!strUri.isEmpty())
            return strUri;
    }
    return CWinApp::GetPrinterPort(pPrinter);
}

CPrintSpooler* CZarvokApp::GetPrintSpooler() {
#ifdef ZARVOK_HAVE_CUPS
    // Made on first use and kept in m_pSpooler, so callers get the same object each time and must
    // not delete it. Without CUPS nothing fills the pointer, and the caller gets null.
    if (!m_pSpooler)
        m_pSpooler = std::make_unique<CCupsSpooler>();
#endif
    return m_pSpooler.get();
}

void CZarvokApp::OnAppAbout() {
    CAboutDlg aboutDlg(GetMainWnd());
    aboutDlg.DoModal();
}

bool CZarvokApp::IsOwnSettingsFile(const QByteArray& path) {
    return CProfileCopy::IsSameFile(path, CProfileStore::DefaultFilePath());
}

bool CZarvokApp::IsItemDialogOpen() const {
    CFrameWnd* pFrame = GetMainWnd();
    auto* pView = pFrame ? dynamic_cast<CZarvokView*>(pFrame->GetActiveView()) : nullptr;
    return pView && pView->IsItemDialogOpen();
}

void CZarvokApp::SetMessageText(const QString& strText) {
    if (CFrameWnd* pFrame = GetMainWnd())
        pFrame->SetMessageText(strText);
}

void CZarvokApp::OnUpdateFileSwitch(CCmdUI* pCmdUI) {
    pCmdUI->Enable(!IsItemDialogOpen());
}

QString CZarvokApp::PromptFileName(int nIDCaption, bool bOpen) {
    QString strName = QFileInfo(GetAppProfile().GetPath()).absolutePath();
    if (!DoPromptFileName(&strName, LoadResString(nIDCaption), LoadResString(IDS_FILE_FILTER),
                          bOpen))
        return {};
    return QFileInfo(strName).absoluteFilePath();
}

bool CZarvokApp::OpenProfile(const QByteArray& path) {
    const QString strPath = QFile::decodeName(path);
    if (IsItemDialogOpen()) {
        DoMessageBox(LoadResString(IDS_FILE_CLOSE_ITEM_DIALOG));
        return false;
    }
    const CProfileFileCheck::CResult result = CProfileFileCheck::Check(path);
    if (!result.IsOpenable()) {
        DoMessageBox(ProfileCheckText(result, strPath));
        return false;
    }
    const QByteArray absolute = QFile::encodeName(QFileInfo(strPath).absoluteFilePath());
    const bool bReadOnly = result.eResult == CProfileFileCheck::EResult::ReadOnly;
    SwitchProfile(absolute, bReadOnly);
    if (bReadOnly) {
        DoMessageBox(ProfileCheckText(result, strPath));
        SetMessageText(LoadResString(IDS_FILE_READ_ONLY_TITLE)
                           .arg(QDir::toNativeSeparators(QFile::decodeName(absolute))));
    } else {
        SetMessageText(LoadResString(IDS_FILE_OPENED)
                           .arg(QDir::toNativeSeparators(QFile::decodeName(absolute))));
    }
    return true;
}

void CZarvokApp::SwitchProfile(const QByteArray& path, bool bReadOnly) {
    CProfileStore& profile = GetAppProfile();
    // What was typed for the old file goes to the old file.
    profile.WaitForQueuedWrites();
    profile.SetFilePath(path);
    profile.SetReadOnly(bReadOnly);
    QString strTitle;
    if (!IsOwnSettingsFile(path)) {
        strTitle = QFileInfo(QFile::decodeName(path)).fileName();
        if (bReadOnly)
            strTitle = LoadResString(IDS_FILE_READ_ONLY_TITLE).arg(strTitle);
    }
    if (CFrameWnd* pFrame = GetMainWnd()) {
        if (auto* pDoc = dynamic_cast<CZarvokDoc*>(pFrame->GetActiveDocument()))
            pDoc->OnProfileSwitched(strTitle);
    }
    AddToRecentFileList(QFile::decodeName(path));
}

bool CZarvokApp::OpenDocumentFile(const QString& strPath) {
    return OpenProfile(QFile::encodeName(strPath));
}

void CZarvokApp::OnOpenRecentFile(int nIndex) {
    CRecentFileList* pList = GetRecentFileList();
    if (!pList)
        return;
    const QString strPath = (*pList)[nIndex];
    const QByteArray path = QFile::encodeName(strPath);
    if (CProfileFileCheck::Check(path).eResult == CProfileFileCheck::EResult::Missing) {
        pList->Remove(nIndex);
        pList->WriteList(this);
        DoMessageBox(LoadResString(IDS_FILE_RECENT_GONE).arg(QDir::toNativeSeparators(strPath)));
        return;
    }
    // Another fault (permissions, a file no longer a profile) may be put right: it stays listed.
    OpenProfile(path);
}

void CZarvokApp::OnFileNew() {
    const QString strPath = PromptFileName(IDS_FILE_NEW_CAPTION, false);
    if (strPath.isEmpty())
        return;
    CProfileStore& profile = GetAppProfile();
    profile.WaitForQueuedWrites();
    const QByteArray path = QFile::encodeName(strPath);
    const CProfileCopy::CResult result = CProfileCopy::CreateEmpty(path, profile.GetFilePath());
    if (result.eResult != CProfileCopy::EResult::Ok) {
        DoMessageBox(ProfileCopyText(result, strPath));
        return;
    }
    SwitchProfile(path, false);
    SetMessageText(LoadResString(IDS_FILE_CREATED).arg(QDir::toNativeSeparators(strPath)));
}

void CZarvokApp::OnFileOpen() {
    const QString strPath = PromptFileName(IDS_FILE_OPEN_CAPTION, true);
    if (!strPath.isEmpty())
        OpenProfile(QFile::encodeName(strPath));
}

void CZarvokApp::OnFileSave() {
    // Every change is written as it is made: what is left is what waits in the queue.
    CProfileStore& profile = GetAppProfile();
    profile.WaitForQueuedWrites();
    const QString strPath = QDir::toNativeSeparators(profile.GetPath());
    if (profile.IsReadOnly()) {
        DoMessageBox(LoadResString(IDS_FILE_READ_ONLY_NOT_SAVED).arg(strPath));
        return;
    }
    if (profile.GetLastFailure().eKind != CWriteFailure::None) {
        DoMessageBox(LoadResString(IDS_FILE_SAVE_FAILED)
                         .arg(strPath, WriteFailureText(profile.GetLastFailure())));
        return;
    }
    SetMessageText(LoadResString(IDS_FILE_SAVED).arg(strPath));
}

void CZarvokApp::OnFileSaveAs() {
    const QString strPath = PromptFileName(IDS_FILE_SAVE_AS_CAPTION, false);
    if (strPath.isEmpty())
        return;
    CProfileStore& profile = GetAppProfile();
    profile.WaitForQueuedWrites();
    const QByteArray path = QFile::encodeName(strPath);
    const CProfileCopy::CResult result = CProfileCopy::Copy(profile.GetFilePath(), path);
    if (result.eResult != CProfileCopy::EResult::Ok) {
        DoMessageBox(ProfileCopyText(result, strPath));
        return;
    }
    SwitchProfile(path, false);
    if (result.nPicturesMissed > 0)
        DoMessageBox(LoadResString(IDS_FILE_PICTURES_MISSED).arg(result.nPicturesMissed));
    SetMessageText(LoadResString(IDS_FILE_SAVED).arg(QDir::toNativeSeparators(strPath)));
}
