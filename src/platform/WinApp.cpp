/*
 * Run drives the program: InitInstance, then Qt's event loop once the document template has a
 * frame, then ExitInstance. The constructor publishes the object in g_pApp and hands DoPrintDialog
 * to CView as a callback, and the destructor takes both back. OnCmdMsg serves the recent-file ids
 * itself and looks the others up in s_commandMap. Print setup, the print dialog, PrintView and
 * CanPrintTwoSided share one QPrinter, made on first use, whose paper is kept through the profile
 * calls under the printer's name.
 */
#include "platform/WinApp.h"

#include "platform/PrintJob.h"

#include "gdi/View.h"
#include "gdi/printer/PrintSpooler.h"
#include "platform/Dialog.h"
#include "platform/FrameWnd.h"
#include "platform/FrameworkIds.h"
#include "platform/HelpWindow.h"
#include "platform/MessageBox.h"
#include "platform/RecentFileList.h"
#include "platform/SingleDocTemplate.h"
#include "res/Resource.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QTranslator>
#include <algorithm>
#include <cstdio>

namespace {

// Set by the constructor and cleared by the destructor; null outside that span, which
// AfxMessageBox allows for.
CWinApp* g_pApp = nullptr;

// Profile section whose keys are printer names and whose values are QPageSize ids.
const QString kPaperSection = QStringLiteral("Printer Paper");

// Whether the user accepted the print dialog's printer properties, where the paper is chosen.
bool PropertiesAccepted(const QPrintDialog& dlg) {
    // Qt's properties dialog is a private class, so it is recognised by its class name among the
    // print dialog's children. If no child has that name the answer is false, and DoPrintDialog
    // puts the paper back itself.
    for (const QDialog* pDialog : dlg.findChildren<QDialog*>()) {
        if (qstrcmp(pDialog->metaObject()->className(), "QPrintPropertiesDialog") == 0 &&
            pDialog->result() == QDialog::Accepted)
            return true;
    }
    return false;
}

// Gives every dialog, the message boxes and Qt's own dialogs among them, the application's
// dialog colours as it is polished.
const QColor kGrayText(128, 128, 128);

// SetDialogBkColor installs this on qApp, so it sees the events of all objects in the main thread.
// Polish comes once, before a widget is first shown, so dialogs already on screen keep their old
// colours.
class CDialogColors : public QObject {
public:
    CDialogColors(COLORREF colorBk, COLORREF colorText)
        : m_bk(GetRValue(colorBk), GetGValue(colorBk), GetBValue(colorBk)),
          m_text(GetRValue(colorText), GetGValue(colorText), GetBValue(colorText)) {}

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override {
        if (pEvent->type() == QEvent::Polish) {
            if (auto* pDialog = qobject_cast<QDialog*>(pWatched)) {
                // Starts from the dialog's own palette and changes just two roles, so the colours
                // of buttons and entry fields stay.
                QPalette pal = pDialog->palette();
                pal.setColor(QPalette::Window, m_bk);
                // Disabled labels stay grey, as the system's grey text.
                for (const auto group : {QPalette::Active, QPalette::Inactive})
                    pal.setColor(group, QPalette::WindowText, m_text);
                pal.setColor(QPalette::Disabled, QPalette::WindowText, kGrayText);
                pDialog->setPalette(pal);
            }
        }
        // The event must go on to the dialog, which still has its own polishing to do.
        return false;
    }

private:
    QColor m_bk;
    QColor m_text;
};

} // namespace

// OnFileNew has no entry, so this table does not dispatch a command to it.
const CCmdEntry<CWinApp> CWinApp::s_commandMap[] = {
    {ID_FILE_PRINT_SETUP, &CWinApp::OnFilePrintSetup, nullptr},
    {ID_HELP_INDEX, &CWinApp::OnHelpIndex, nullptr},
    {ID_APP_EXIT, &CWinApp::OnAppExit, nullptr},
};

CWinApp::CWinApp() {
    g_pApp = this;
    // The executable's path is known only while a QApplication exists, so that must be made before
    // this object.
    m_strHelpFilePath = FindHelpFile(QCoreApplication::applicationFilePath());
    CView::SetPrintDialogHandler([this](CPrintInfo* pInfo) { return DoPrintDialog(pInfo); });
}

CWinApp::~CWinApp() {
    // The handler captures this object, so it goes first; a print command could otherwise call
    // into a destroyed application.
    CView::SetPrintDialogHandler({});
    if (m_pDocTemplate)
        m_pDocTemplate->CloseAllDocuments();
    // qApp is null when the QApplication went first, and then there is no filter to remove.
    if (m_pDialogColors && qApp)
        qApp->removeEventFilter(m_pDialogColors.get());
    if (g_pApp == this)
        g_pApp = nullptr;
}

CWinApp* AfxGetApp() {
    return g_pApp;
}

int AfxMessageBox(int nIDPrompt) {
    const QString strPrompt = LoadResString(nIDPrompt);
    // Without an application there is no box to show, so the text goes to stderr and the caller
    // gets 1 without waiting.
    if (!g_pApp) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(strPrompt));
        return 1;
    }
    return g_pApp->DoMessageBox(strPrompt);
}

int CWinApp::Run() {
    // A failed start still runs ExitInstance, so overrides must cope with a half-made application;
    // its status is dropped and 1 returned.
    if (!InitInstance() || !GetMainWnd()) {
        ExitInstance();
        return 1;
    }
    QApplication::exec();
    return ExitInstance();
}

int CWinApp::ExitInstance() {
    WaitForProfileWrites();
    SaveStdProfileSettings();
    // The template is kept, and the destructor asks it to close again, so CloseAllDocuments has to
    // bear a second call.
    if (m_pDocTemplate)
        m_pDocTemplate->CloseAllDocuments();
    return 0;
}

bool CWinApp::OnCmdMsg(int nID, int nCode, CCmdUI* pCmdUI) {
    // The range follows the list's capacity, not its length. With room for 4 and 2 entries, the
    // ids at offsets 0 to 3 are taken here, but offsets 2 and 3 have no entry: their command
    // returns false and their menu item is disabled. Without a list these ids go to the command
    // map.
    if (m_pRecentFileList && nID >= ID_FILE_MRU_FILE1 &&
        nID < ID_FILE_MRU_FILE1 + m_pRecentFileList->GetMaxSize()) {
        const int nIndex = nID - ID_FILE_MRU_FILE1;
        const bool bThere = nIndex < m_pRecentFileList->GetSize();
        switch (nCode) {
        case CN_COMMAND:
            if (!bThere)
                return false;
            OnOpenRecentFile(nIndex);
            return true;
        case CN_UPDATE_COMMAND_UI:
            if (pCmdUI)
                pCmdUI->Enable(bThere);
            return pCmdUI != nullptr;
        default:
            return bThere;
        }
    }
    return DispatchCmdMsg(this, s_commandMap, nID, nCode, pCmdUI);
}

// Text values are optional for a derived class: unless overridden, reads give the default and
// writes report false.
QString CWinApp::GetProfileString(const QString&, const QString&, const QString& strDefault) {
    return strDefault;
}

bool CWinApp::WriteProfileString(const QString&, const QString&, const QString&) {
    return false;
}

void CWinApp::AddToRecentFileList(const QString& strPath) {
    if (!m_pRecentFileList)
        return;
    m_pRecentFileList->Add(strPath);
    m_pRecentFileList->WriteList(this);
}

bool CWinApp::OpenDocumentFile(const QString&) {
    return false;
}

// nIndex must be below the list's size, which OnCmdMsg checks. As the base OpenDocumentFile
// returns false, a class that does not override it loses each entry chosen.
void CWinApp::OnOpenRecentFile(int nIndex) {
    if (!m_pRecentFileList || OpenDocumentFile((*m_pRecentFileList)[nIndex]))
        return;
    m_pRecentFileList->Remove(nIndex);
    m_pRecentFileList->WriteList(this);
}

bool CWinApp::DoPromptFileName(QString* pstrFileName, const QString& strTitle,
                               const QString& strFilter, bool bOpenFileDialog) {
    // The string passed in is where the dialog starts, and it is left unchanged on cancel.
    const QString strName =
        bOpenFileDialog
            ? QFileDialog::getOpenFileName(GetMainWnd(), strTitle, *pstrFileName, strFilter)
            : QFileDialog::getSaveFileName(GetMainWnd(), strTitle, *pstrFileName, strFilter);
    if (strName.isEmpty())
        return false;
    *pstrFileName = strName;
    return true;
}

void CWinApp::SetDialogBkColor(COLORREF colorBk, COLORREF colorText) {
    // The old filter comes off before its object is replaced, so a second call changes the colours
    // instead of stacking filters.
    if (m_pDialogColors)
        qApp->removeEventFilter(m_pDialogColors.get());
    m_pDialogColors = std::make_unique<CDialogColors>(colorBk, colorText);
    qApp->installEventFilter(m_pDialogColors.get());
}

void CWinApp::LoadStdProfileSettings(int nMaxMRU) {
    // GetProfileInt is pure virtual here, so this cannot be called from the base constructor.
    m_nNumPreviewPages =
        GetProfileInt(QStringLiteral("Settings"), QStringLiteral("PreviewPages"), 0);
    if (nMaxMRU > 0) {
        m_pRecentFileList = std::make_unique<CRecentFileList>(nMaxMRU);
        m_pRecentFileList->ReadList(this);
    }
}

void CWinApp::SaveStdProfileSettings() {
    // A count of 0 means not yet chosen and is not written.
    if (m_nNumPreviewPages != 0)
        WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("PreviewPages"),
                        m_nNumPreviewPages);
}

// Until this is called GetMainWnd gives null and Run fails, so InitInstance is the latest place
// for it.
void CWinApp::AddDocTemplate(std::unique_ptr<CSingleDocTemplate> pTemplate) {
    m_pDocTemplate = std::move(pTemplate);
}

bool CWinApp::LoadQtTranslations(const QString& strLanguage) {
    auto pTranslator = std::make_unique<QTranslator>();
    if (!pTranslator->load(QStringLiteral("qtbase_") + strLanguage,
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    // Qt keeps only the pointer, so m_pTranslator must hold the object for as long as it is in
    // use. A later call destroys the previous translator, which removes itself from the
    // application.
    QCoreApplication::installTranslator(pTranslator.get());
    m_pTranslator = std::move(pTranslator);
    return true;
}

void CWinApp::OnFileNew() {
    if (m_pDocTemplate)
        m_pDocTemplate->OpenDocumentFile(QString());
}

void CWinApp::OnFilePrintSetup() {
    QPrinter* pPrinter = GetPrinter();
    UseRememberedPaper(pPrinter);
    QPageSetupDialog dlg(pPrinter, GetMainWnd());
    if (dlg.exec() == QDialog::Accepted)
        RememberPaper(pPrinter);
}

void CWinApp::RememberPaper(QPrinter* pPrinter) {
    // Output to a PDF file and a printer without a name have no queue to keep a paper for.
    if (pPrinter->outputFormat() != QPrinter::NativeFormat || pPrinter->printerName().isEmpty())
        return;
    const QPageSize::PageSizeId id = pPrinter->pageLayout().pageSize().id();
    // The id alone carries no dimensions for a custom size, so it could not be restored from the
    // profile.
    if (id == QPageSize::Custom)
        return;
    WriteProfileInt(kPaperSection, pPrinter->printerName(), int(id));
}

// True means a remembered paper is now in force, even if nothing had to change; DoPrintDialog
// relies on this to decide whether to restore the earlier paper.
bool CWinApp::UseRememberedPaper(QPrinter* pPrinter) {
    if (pPrinter->outputFormat() != QPrinter::NativeFormat || pPrinter->printerName().isEmpty())
        return false;
    const int nId = GetProfileInt(kPaperSection, pPrinter->printerName(), -1);
    // The default -1 marks a printer without an entry and fails this test.
    if (nId < 0 || nId >= int(QPageSize::Custom))
        return false;
    const QPageSize size{QPageSize::PageSizeId(nId)};
    // An equivalent size is not set again, which leaves the page layout untouched.
    if (!pPrinter->pageLayout().pageSize().isEquivalentTo(size))
        pPrinter->setPageSize(size);
    return true;
}

void CWinApp::OnHelpIndex() {
    const QString strExePath = QCoreApplication::applicationFilePath();
    // A guide put in place after the start is found too.
    if (m_strHelpFilePath.isEmpty())
        m_strHelpFilePath = FindHelpFile(strExePath);
    if (!m_strHelpFilePath.isEmpty() && OpenHelpFile(m_strHelpFilePath))
        return;
    QString strWhere;
    // A guide that exists but did not open is named alone; otherwise the message lists the places
    // searched, led by the current path when it is not one of them.
    if (!m_strHelpFilePath.isEmpty() && QFileInfo(m_strHelpFilePath).isFile()) {
        strWhere = LoadResString(IDS_HELP_CANNOT_READ).arg(m_strHelpFilePath);
    } else {
        QStringList paths = HelpFileCandidates(strExePath);
        if (!m_strHelpFilePath.isEmpty() && !paths.contains(m_strHelpFilePath))
            paths.prepend(m_strHelpFilePath);
        strWhere = LoadResString(IDS_HELP_LOOKED_IN)
                       .arg(paths.join(LoadResString(IDS_HELP_PATH_SEPARATOR)));
    }
    DoMessageBox(LoadResString(AFX_IDP_FAILED_TO_LAUNCH_HELP) + QLatin1Char('\n') + strWhere);
}

void CWinApp::OnAppExit() {
    // Closing the frame, rather than quitting the loop, gives its close event the chance to
    // refuse.
    if (CFrameWnd* pFrame = GetMainWnd())
        pFrame->close();
}

QPrinter* CWinApp::GetPrinter() {
    // Made on first use and then kept, so callers share its settings and must not delete it.
    if (!m_pPrinter) {
        m_pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        UseRememberedPaper(m_pPrinter.get());
    }
    return m_pPrinter.get();
}

bool CWinApp::DoPrintDialog(CPrintInfo* pInfo) {
    QPrinter* pPrinter = GetPrinter();
    // The dialog opens with the paper chosen before, and Qt's dialog, accepted, puts the
    // queue's default paper back unless the user chose one in its properties.
    UseRememberedPaper(pPrinter);
    // Taken before the dialog runs, because accepting it can change both the printer and its
    // paper.
    const QString strPrinterBefore = pPrinter->printerName();
    const QPageSize paperBefore = pPrinter->pageLayout().pageSize();
    QPrintDialog dlg(pPrinter, GetMainWnd());
    dlg.setOption(QAbstractPrintDialog::PrintToFile, true);
    dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dlg.setOption(QAbstractPrintDialog::PrintSelection, false);
    dlg.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dlg.setMinMax(pInfo->GetMinPage(), pInfo->GetMaxPage());
    // A job prints one run of pages, from one page to another; Qt's free list ("1,3-5") is not
    // offered.
    for (const char* pszName : {"pagesRadioButton", "pagesLineEdit"}) {
        // These are object names inside Qt's own dialog; when one is not found, nothing is hidden.
        if (QWidget* pWidget = dlg.findChild<QWidget*>(QLatin1String(pszName)))
            pWidget->hide();
    }
    // The printer outlives the job, so the range of the last one would otherwise show up in this
    // dialog.
    pPrinter->setPrintRange(QPrinter::AllPages);
    pPrinter->setFromTo(pInfo->GetMinPage(), pInfo->GetMaxPage());
    if (dlg.exec() != QDialog::Accepted)
        return false;
    // A paper accepted in the properties is stored. Otherwise the chosen printer's remembered
    // paper is put back. Failing that, the earlier paper returns only if the same native printer
    // is still selected, since another printer should keep its own default.
    if (PropertiesAccepted(dlg))
        RememberPaper(pPrinter);
    else if (!UseRememberedPaper(pPrinter) && pPrinter->printerName() == strPrinterBefore &&
             pPrinter->outputFormat() == QPrinter::NativeFormat)
        pPrinter->setPageSize(paperBefore);
    // A first page of 0 means no range was given. With a job of pages 1 to 10, a range of 8 to 15
    // becomes 8 to 10.
    if (dlg.printRange() == QAbstractPrintDialog::PageRange && dlg.fromPage() > 0)
        pInfo->SetPageRange(std::max(dlg.fromPage(), pInfo->GetMinPage()),
                            std::min(dlg.toPage(), pInfo->GetMaxPage()));
    else
        pInfo->SetPageRange(pInfo->GetMinPage(), pInfo->GetMaxPage());
    return true;
}

int CWinApp::DoQuestionBox(const QString& strPrompt) {
    return CMessageBox::Ask(GetMainWnd(), strPrompt);
}

bool CWinApp::PrintView(CView* pView, QWidget* pParentWnd, const QString& strDocTitle) {
    WaitForProfileWrites();
    // The job gets the same QPrinter that DoPrintDialog sets up, so choices made there reach it.
    CPrintJob job(pView, GetPrinter(), pParentWnd);
    job.SetDocTitle(strDocTitle);
    job.SetCaption(GetAppName());
    job.SetPortProvider([this](QPrinter* p) { return GetPrinterPort(p); });
    job.SetSpooler(GetPrintSpooler());
    job.SetConfirmHandler([this](const QString& strProblem) {
        return DoQuestionBox(strProblem + QLatin1Char('\n') + LoadResString(IDS_PRINT_ANYWAY)) ==
               IDYES;
    });
    const CPrintJob::EResult eResult = job.Run();
    // Any other result that is not Printed returns false without a message.
    if (eResult == CPrintJob::CannotStart || eResult == CPrintJob::Failed) {
        QString strPrompt = LoadResString(AFX_IDP_FAILED_TO_START_PRINT);
        if (!job.GetError().isEmpty())
            strPrompt += QLatin1Char('\n') + job.GetError();
        DoMessageBox(strPrompt);
    }
    return eResult == CPrintJob::Printed;
}

bool CWinApp::CanPrintTwoSided() {
    QPrinter* pPrinter = GetPrinter();
    if (pPrinter->outputFormat() == QPrinter::PdfFormat)
        return true;
    CPrintSpooler* pSpooler = GetPrintSpooler();
    // Without a spooler nothing can be asked, so the answer is yes.
    return !pSpooler || pSpooler->CanPrintTwoSided(pPrinter->printerName());
}

QString CWinApp::GetPrinterPort(QPrinter* pPrinter) {
    if (pPrinter->outputFormat() == QPrinter::PdfFormat)
        return QDir::toNativeSeparators(pPrinter->outputFileName());
    return pPrinter->printerName();
}

// For /opt/card/bin/card this gives /opt/card/bin/card.html, then /opt/card/share/card/card.html,
// with the ".." resolved by cleanPath. Only the last suffix is dropped, so card.v2.exe looks for
// card.v2.html.
QStringList CWinApp::HelpFileCandidates(const QString& strExePath) {
    const QFileInfo exe(strExePath);
    const QString strName = exe.completeBaseName() + QStringLiteral(".html");
    const QDir dir = exe.absoluteDir();
    return {
        QDir::cleanPath(dir.filePath(strName)),
        QDir::cleanPath(
            dir.filePath(QStringLiteral("../share/%1/%2").arg(exe.completeBaseName(), strName))),
    };
}

QString CWinApp::FindHelpFile(const QString& strExePath) {
    for (const QString& strPath : HelpFileCandidates(strExePath)) {
        // The canonical path has its symbolic links resolved, so it can differ from the candidate
        // it came from.
        if (QFileInfo(strPath).isFile())
            return QFileInfo(strPath).canonicalFilePath();
    }
    return {};
}

bool CWinApp::OpenHelpFile(const QString& strPath) {
    // No window for a guide that is not there.
    const QFileInfo info(strPath);
    if (!info.isFile() || !info.isReadable())
        return false;
    if (!m_pHelpWnd)
        m_pHelpWnd = std::make_unique<CHelpWindow>();
    // Returning before the window is shown keeps a new, empty window off the screen.
    if (!m_pHelpWnd->OpenFile(strPath))
        return false;
    // show alone would leave a minimised window minimised.
    if (m_pHelpWnd->isMinimized())
        m_pHelpWnd->showNormal();
    else
        m_pHelpWnd->show();
    m_pHelpWnd->raise();
    m_pHelpWnd->activateWindow();
    return true;
}

CFrameWnd* CWinApp::GetMainWnd() const {
    // Null before a template is added; dialogs given this as parent then have none.
    return m_pDocTemplate ? m_pDocTemplate->GetFrame() : nullptr;
}

QString CWinApp::GetAppName() const {
    return LoadResString(AFX_IDS_APP_TITLE);
}
