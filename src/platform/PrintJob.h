// One run of the framework's print command for a view: the print dialog (through the view's
// OnPreparePrinting), the job on the printer, the progress box with its Cancel, and the pages
// through the print loop.
#pragma once

#include <QString>
#include <functional>

class CView;
class CPrintProgressDlg;
class QPrinter;
class QWidget;

class CPrintJob {
public:
    enum EResult { Printed, Cancelled, CannotStart, Failed };

    CPrintJob(CView* pView, QPrinter* pPrinter, QWidget* pParentWnd);

    void SetDocTitle(const QString& strTitle) { m_strDocTitle = strTitle; }
    // Caption of the progress box.
    void SetCaption(const QString& strCaption) { m_strCaption = strCaption; }
    // Where the printer's port comes from; by default the printer's name.
    void SetPortProvider(std::function<QString(QPrinter*)> fn) { m_fnPort = std::move(fn); }
    // Without the print dialog (the job's pages are all pages).
    void SetDirect(bool bDirect) { m_bDirect = bDirect; }

    // Called with the progress box once it shows and after each page; tests look at it there.
    void SetProgressObserver(std::function<void(CPrintProgressDlg*, int nPagesDone)> fn) {
        m_fnObserver = std::move(fn);
    }

    // Cancelled: the user cancelled the dialog or the progress box. CannotStart: the printer
    // refused the job. Failed: a page could not be printed.
    EResult Run();

    // The printer's name as the progress box shows it.
    static QString PrinterDisplayName(QPrinter* pPrinter);

private:
    CView* m_pView;
    QPrinter* m_pPrinter;
    QWidget* m_pParentWnd;
    QString m_strDocTitle;
    QString m_strCaption;
    bool m_bDirect = false;
    std::function<QString(QPrinter*)> m_fnPort;
    std::function<void(CPrintProgressDlg*, int)> m_fnObserver;
};
