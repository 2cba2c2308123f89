#include "app/ZarvokApp.h"

#include "app/AboutDlg.h"
#ifdef ZARVOK_HAVE_CUPS
#include "gdi/printer/CupsSpooler.h"
#endif
#include "app/MainFrame.h"
#include "app/WriteFailureText.h"
#include "app/ZarvokDoc.h"
#include "dialogs/ItemInputDlg.h"
#include "dialogs/MergeDlg.h"
#include "dialogs/OddEvenDlg.h"
#include "dialogs/OptionsDlg.h"
#include "dialogs/QrCodeDlg.h"
#include "gdi/printer/PrintSpooler.h"
#include "gdi/printer/PrinterPort.h"
#include "platform/FrameworkIds.h"
#include "platform/MessageBox.h"
#include "platform/SingleDocTemplate.h"
#include "res/Resource.h"
#include "res/ResourceIds.h"
#include "settings/ProfileStore.h"
#include "view/EditorHooks.h"
#include "view/ZarvokView.h"

#include <QPrinter>

const CCmdEntry<CZarvokApp> CZarvokApp::s_commandMap[] = {
    {ID_APP_ABOUT, &CZarvokApp::OnAppAbout, nullptr},
};

CZarvokApp::~CZarvokApp() {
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

    // The view opens the editing dialogs through these.
    SetEditorHooks({CreateItemInputDialog, RunOptionsDialog, RunSpecialDialog, RunMergeDialog,
                    RunQrCodeDialog});

    SetDialogBkColor();
    LoadStdProfileSettings();
    AddDocTemplate(std::make_unique<CSingleDocTemplate>(
        IDR_MAINFRAME, [] { return std::make_unique<CZarvokDoc>(); }, [] { return new CMainFrame; },
        [](QWidget* pParent) { return new CZarvokView(pParent); }));
    OnFileNew();
    // The command line is not used.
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
    return GetAppProfile().GetProfileInt(strSection, strEntry, nDefault);
}

bool CZarvokApp::WriteProfileInt(const QString& strSection, const QString& strEntry, int nValue) {
    return GetAppProfile().WriteProfileInt(strSection, strEntry, nValue);
}

int CZarvokApp::DoMessageBox(const QString& strPrompt) {
    // The one message-box path of the program: its caption, width and test hook.
    return CMessageBox::Show(GetMainWnd(), strPrompt, CMessageBox::NoBeep);
}

QString CZarvokApp::GetPrinterPort(QPrinter* pPrinter) {
    if (pPrinter->outputFormat() == QPrinter::NativeFormat) {
        const QString strUri = PrinterDeviceUri(pPrinter->printerName());
        if (!strUri.isEmpty())
            return strUri;
    }
    return CWinApp::GetPrinterPort(pPrinter);
}

CPrintSpooler* CZarvokApp::GetPrintSpooler() {
#ifdef ZARVOK_HAVE_CUPS
    if (!m_pSpooler)
        m_pSpooler = std::make_unique<CCupsSpooler>();
#endif
    return m_pSpooler.get();
}

void CZarvokApp::OnAppAbout() {
    CAboutDlg aboutDlg(GetMainWnd());
    aboutDlg.DoModal();
}
