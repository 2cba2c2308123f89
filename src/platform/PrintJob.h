// One run of the framework's print command for a view: the print dialog (through the view's
// OnPreparePrinting), the job on the printer, the progress box with its Cancel, and the pages
// through the print loop.
#pragma once

#include <QString>
#include <functional>

class CView;
class CPrintProgressDlg;
class CPrintSpooler;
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
    // Jobs for a printer queue are rendered to a PDF file and handed to the spooler, which
    // reports whether they arrived. Without one, Qt's printer engine sends them unchecked.
    void SetSpooler(CPrintSpooler* pSpooler) { m_pSpooler = pSpooler; }

    // Asked, with the view's description, whether a drawing that does not fit the printable
    // area is printed all the same; without it, it is.
    void SetConfirmHandler(std::function<bool(const QString&)> fn) { m_fnConfirm = std::move(fn); }

    // Called with the progress box once it shows and after each page; tests look at it there.
    void SetProgressObserver(std::function<void(CPrintProgressDlg*, int nPagesDone)> fn) {
        m_fnObserver = std::move(fn);
    }

    // Cancelled: the user cancelled the dialog or the progress box. CannotStart: the printer
    // refused the job (GetError says why). Failed: a page could not be printed.
    EResult Run();

    // Why the job did not print, for the user; empty after a printed or cancelled job.
    QString GetError() const { return m_strError; }

    // The printer's name as the progress box shows it.
    static QString PrinterDisplayName(QPrinter* pPrinter);

private:
    EResult Refuse(EResult eResult, const QString& strReason);

    CView* m_pView;
    QPrinter* m_pPrinter;
    QWidget* m_pParentWnd;
    QString m_strDocTitle;
    QString m_strCaption;
    QString m_strError;
    bool m_bDirect = false;
    CPrintSpooler* m_pSpooler = nullptr;
    std::function<QString(QPrinter*)> m_fnPort;
    std::function<bool(const QString&)> m_fnConfirm;
    std::function<void(CPrintProgressDlg*, int)> m_fnObserver;
};
