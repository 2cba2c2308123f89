// The application object: start-up, the about box, the profile the framework keeps its settings
// in, and the message boxes.
#pragma once

#include "gdi/printer/PrintSpooler.h"
#include "platform/WinApp.h"

#include <memory>

class CZarvokApp : public CWinApp {
public:
    CZarvokApp() = default;
    ~CZarvokApp() override;

    bool InitInstance() override;
    bool OnCmdMsg(int nID, int nCode, CCmdUI* pCmdUI) override;

    void WaitForProfileWrites() override;
    int GetProfileInt(const QString& strSection, const QString& strEntry, int nDefault) override;
    bool WriteProfileInt(const QString& strSection, const QString& strEntry, int nValue) override;
    int DoMessageBox(const QString& strPrompt) override;
    QString GetPrinterPort(QPrinter* pPrinter) override;
    CPrintSpooler* GetPrintSpooler() override;

    void OnAppAbout();

private:
    static const CCmdEntry<CZarvokApp> s_commandMap[];
    std::unique_ptr<CPrintSpooler> m_pSpooler;
};
