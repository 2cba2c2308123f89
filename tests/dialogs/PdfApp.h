// An application object that prints to a PDF file: the print dialog is answered with all pages,
// and the messages are recorded.
#pragma once

#include "gdi/View.h"
#include "platform/WinApp.h"

#include <QPrinter>
#include <QStringList>

class CPdfApp : public CWinApp {
public:
    explicit CPdfApp(const QString& strPdf) {
        GetPrinter()->setOutputFormat(QPrinter::PdfFormat);
        GetPrinter()->setOutputFileName(strPdf);
        GetPrinter()->setPageSize(QPageSize(QPageSize::A4));
        CView::SetPrintDialogHandler([this](CPrintInfo* pInfo) {
            ++m_nJobs;
            m_nMaxPage = pInfo->GetMaxPage();
            return true;
        });
    }
    ~CPdfApp() override { CView::SetPrintDialogHandler({}); }
    int GetProfileInt(const QString&, const QString&, int nDefault) override { return nDefault; }
    bool WriteProfileInt(const QString&, const QString&, int) override { return true; }
    int DoMessageBox(const QString& strPrompt) override {
        m_messages << strPrompt;
        return IDOK;
    }
    QStringList m_messages;
    int m_nJobs = 0;
    int m_nMaxPage = 0;
};
