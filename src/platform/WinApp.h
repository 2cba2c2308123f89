// The application object: start-up and shut-down around the event loop, the document template,
// the framework's profile settings, the printer the print commands use, and the framework's own
// commands (print setup, help index, exit) with the help window.
#pragma once

#include "gdi/PrintInfo.h"
#include "platform/CmdTarget.h"
#include "wintypes/WinTypes.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class CFrameWnd;
class CHelpWindow;
class CPrintSpooler;
class CRecentFileList;
class CSingleDocTemplate;
class CView;
class QPrinter;
class QWidget;

class CWinApp : public CCmdTarget {
public:
    CWinApp();
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Runs InitInstance, the event loop while the main window lives, and ExitInstance; the exit
    // status. A QApplication must exist.
    int Run();
    virtual bool InitInstance() { return true; }
    // Writes the framework's settings and closes the document; the exit status.
    virtual int ExitInstance();

    bool OnCmdMsg(int nID, int nCode, CCmdUI* pCmdUI) override;

    // Dialogs and message boxes get this background and text colour.
    void SetDialogBkColor(COLORREF colorBk = RGB(192, 192, 192), COLORREF colorText = RGB(0, 0, 0));
    // The framework's settings of the profile: "Settings"/"PreviewPages" and the recent-file
    // list of nMaxMRU entries ("Recent File List"/"File%d"; 0: no list).
    void LoadStdProfileSettings(int nMaxMRU = 4);
    void SaveStdProfileSettings();
    // The file goes first on the recent-file list, which is written at once.
    virtual void AddToRecentFileList(const QString& strPath);
    CRecentFileList* GetRecentFileList() const { return m_pRecentFileList.get(); }
    // Opens a file as the document (the recent-file list and dropped files come here); false
    // when it did not open. Nothing opens by default.
    virtual bool OpenDocumentFile(const QString& strPath);
    // Entry nIndex of the recent-file list was chosen: opened, and taken off the list when it
    // does not open.
    virtual void OnOpenRecentFile(int nIndex);
    // Asks for a file name in the system's file dialog: one to open, or one to save as (a file
    // there is replaced only when the user says so). False when cancelled.
    virtual bool DoPromptFileName(QString* pstrFileName, const QString& strTitle,
                                  const QString& strFilter, bool bOpenFileDialog);
    void AddDocTemplate(std::unique_ptr<CSingleDocTemplate> pTemplate);
    CSingleDocTemplate* GetDocTemplate() const { return m_pDocTemplate.get(); }
    // Qt's own dialogs and buttons in the language of the program (qtbase_<strLanguage>); false
    // when the translation is not installed.
    bool LoadQtTranslations(const QString& strLanguage);

    // The framework's commands.
    void OnFileNew();
    void OnFilePrintSetup();
    void OnHelpIndex();
    void OnAppExit();

    // The printer of the print commands, chosen in print setup and the print dialog.
    QPrinter* GetPrinter();
    // The print dialog of a job: pages from the job's first to its last page; false when the user
    // cancelled. CView's DoPrintDialog handler while the application lives.
    bool DoPrintDialog(CPrintInfo* pInfo);
    // The connection of the printer, for the printing progress box: the file when printing to a
    // file, otherwise what the platform tells (the printer's name when nothing more).
    virtual QString GetPrinterPort(QPrinter* pPrinter);
    // What hands print jobs to the system's queues and reports refusals; none by default.
    virtual CPrintSpooler* GetPrintSpooler() { return nullptr; }
    // Whether the printer of the print commands prints on both faces of the paper: a file
    // does; a queue as the spooler says, and without one it is left to the printer.
    bool CanPrintTwoSided();
    // Prints pView on the printer through the print dialog; a job that cannot start or fails
    // shows 61702 with the reason. True when it printed.
    bool PrintView(CView* pView, QWidget* pParentWnd, const QString& strDocTitle);

    // Waits until the profile writes the program has taken are on disk, for what reads the
    // file itself: before a dialog closes, a print job or the preview starts, and the program
    // ends. Nothing to wait for by default.
    virtual void WaitForProfileWrites() {}

    // The profile the framework keeps its settings in.
    virtual int GetProfileInt(const QString& strSection, const QString& strEntry, int nDefault) = 0;
    virtual bool WriteProfileInt(const QString& strSection, const QString& strEntry,
                                 int nValue) = 0;
    virtual QString GetProfileString(const QString& strSection, const QString& strEntry,
                                     const QString& strDefault);
    virtual bool WriteProfileString(const QString& strSection, const QString& strEntry,
                                    const QString& strValue);

    // Shows a message box with the application's title; the button pressed.
    virtual int DoMessageBox(const QString& strPrompt) = 0;
    // Asks with はい and いいえ; IDYES or IDNO.
    virtual int DoQuestionBox(const QString& strPrompt);
    // Where the help of the executable strExePath may be: its name with ".html", beside it,
    // then in ../share/<name>/.
    static QStringList HelpFileCandidates(const QString& strExePath);
    // The first of those that exists, or empty.
    static QString FindHelpFile(const QString& strExePath);
    // Shows the help in the program's own help window, raised if it is open already; false when
    // the file cannot be read.
    virtual bool OpenHelpFile(const QString& strPath);
    // The help window, or nullptr before help was first shown.
    CHelpWindow* GetHelpWindow() const { return m_pHelpWnd.get(); }

    CFrameWnd* GetMainWnd() const;
    // The application title, string 57344.
    QString GetAppName() const;

    // What ﾍﾙﾌﾟ > 目次 opens; found beside the program at start.
    QString m_strHelpFilePath;
    // Pages print preview shows side by side: 0 (not yet chosen), 1 or 2.
    int m_nNumPreviewPages = 0;

private:
    static const CCmdEntry<CWinApp> s_commandMap[];

    // The paper the user chose for a printer is kept in the framework's settings, one entry for
    // each printer, and put back on the printer whenever Qt replaces it with the queue's default.
    void RememberPaper(QPrinter* pPrinter);
    bool UseRememberedPaper(QPrinter* pPrinter);

    std::unique_ptr<CSingleDocTemplate> m_pDocTemplate;
    std::unique_ptr<QPrinter> m_pPrinter;
    std::unique_ptr<QObject> m_pDialogColors;
    std::unique_ptr<QObject> m_pTranslator;
    std::unique_ptr<CHelpWindow> m_pHelpWnd;
    std::unique_ptr<CRecentFileList> m_pRecentFileList;
};

// The application object, or nullptr before it exists.
CWinApp* AfxGetApp();
// A message box with string nIDPrompt; the button pressed.
int AfxMessageBox(int nIDPrompt);
