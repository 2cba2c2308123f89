#include "platform/PrintJob.h"

#include "platform/PainterDC.h"
#include "platform/PrintProgressDlg.h"
#include "platform/PrinterDevice.h"
#include "platform/View.h"

#include <QCoreApplication>
#include <QPrinter>

CPrintJob::CPrintJob(CView* pView, QPrinter* pPrinter, QWidget* pParentWnd)
    : m_pView(pView), m_pPrinter(pPrinter), m_pParentWnd(pParentWnd) {}

QString CPrintJob::PrinterDisplayName(QPrinter* pPrinter) {
    if (pPrinter->outputFormat() == QPrinter::PdfFormat)
        // The entry of the print dialog that chose it.
        return QCoreApplication::translate("QPrintDialog", "Print to File (PDF)");
    return pPrinter->printerName();
}

CPrintJob::EResult CPrintJob::Run() {
    CPrintInfo info;
    info.m_bDirect = m_bDirect;
    if (!m_pView->OnPreparePrinting(&info))
        return Cancelled;

    m_pPrinter->setDocName(m_strDocTitle);
    CPrinterDevice device(m_pPrinter);
    if (!device.StartDoc())
        return CannotStart;
    CPainterDC dc(&device);
    dc.SetMapMode(MM_LOENGLISH);
    info.m_rectDraw = dc.GetClipBox();

    const QString strPort = m_fnPort ? m_fnPort(m_pPrinter) : m_pPrinter->printerName();
    CPrintProgressDlg dlg(m_pParentWnd, m_strCaption, m_strDocTitle, PrinterDisplayName(m_pPrinter),
                          strPort);
    dlg.SetPage(info.GetFromPage());
    dlg.show();
    QCoreApplication::processEvents();
    if (m_fnObserver)
        m_fnObserver(&dlg, 0);

    int nDone = 0;
    const int nLast = info.GetToPage();
    const bool bOk = RunPrintLoop(m_pView, &dc, &info, [&](int nPage) {
        ++nDone;
        if (nPage < nLast)
            dlg.SetPage(nPage + 1);
        QCoreApplication::processEvents();
        if (m_fnObserver)
            m_fnObserver(&dlg, nDone);
        return !dlg.IsCancelled();
    });
    dlg.hide();
    if (dlg.IsCancelled()) {
        device.Abort();
        return Cancelled;
    }
    const bool bFinished = device.Finish();
    return bOk && bFinished ? Printed : Failed;
}
