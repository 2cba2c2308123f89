// The application object: start-up, the about box, the message boxes, the program's own settings
// and the profile the user works on. The two are kept apart: the framework's values (the
// recent-file list, the preview pages, the zoom, the paper, every "Settings" key) live in the
// program's own file, CProfileStore::DefaultPath(), whichever profile is open; the card design
// lives in the open profile, GetAppProfile().
#pragma once

#include "gdi/printer/PrintSpooler.h"
#include "platform/WinApp.h"
#include "settings/ProfileStore.h"

#include <QByteArray>
#include <memory>

class CEditBoundaryFilter;

class CZarvokApp : public CWinApp {
public:
    CZarvokApp();
    ~CZarvokApp() override;

    bool InitInstance() override;
    bool OnCmdMsg(int nID, int nCode, CCmdUI* pCmdUI) override;

    void WaitForProfileWrites() override;
    // The program's own settings.
    int GetProfileInt(const QString& strSection, const QString& strEntry, int nDefault) override;
    bool WriteProfileInt(const QString& strSection, const QString& strEntry, int nValue) override;
    QString GetProfileString(const QString& strSection, const QString& strEntry,
                             const QString& strDefault) override;
    bool WriteProfileString(const QString& strSection, const QString& strEntry,
                            const QString& strValue) override;
    CProfileStore& GetSettings() { return m_settings; }

    int DoMessageBox(const QString& strPrompt) override;
    QString GetPrinterPort(QPrinter* pPrinter) override;
    CPrintSpooler* GetPrintSpooler() override;

    // The profile InitInstance opens instead of the program's own (zarvok FILE), checked.
    void SetStartFile(const QByteArray& path) { m_startFile = path; }
    // A profile file dropped on the window or chosen from the recent-file list.
    bool OpenDocumentFile(const QString& strPath) override;
    void OnOpenRecentFile(int nIndex) override;
    // Checks the file and works on it from then on; a message, false and the current profile
    // kept when it cannot be opened. A read-only file opens read-only, saying so.
    bool OpenProfile(const QByteArray& path);
    // Whether the open profile is the program's own file.
    static bool IsOwnSettingsFile(const QByteArray& path);

    void OnAppAbout();
    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void OnFileSaveAs();
    // New, Open and Save As change the profile under the item dialog: not while it is open.
    void OnUpdateFileSwitch(CCmdUI* pCmdUI);

private:
    // The one place the profile changes: what is queued for the old file is written, the store
    // goes to the new one, and the document starts afresh on it (CZarvokDoc::OnProfileSwitched).
    void SwitchProfile(const QByteArray& path, bool bReadOnly);
    bool IsItemDialogOpen() const;
    void SetMessageText(const QString& strText);
    QString PromptFileName(int nIDCaption, bool bOpen);

    static const CCmdEntry<CZarvokApp> s_commandMap[];
    std::unique_ptr<CPrintSpooler> m_pSpooler;
    CProfileStore m_settings;
    QByteArray m_startFile;
    // Ends the steps of アンドゥ's history where the user moves on.
    std::unique_ptr<CEditBoundaryFilter> m_pEditBoundaries;
};
