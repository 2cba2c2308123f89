/*
 * Takes a view's print job from preparation to delivery in one blocking call. The layout, fit and
 * queue checks come before the document is started, so a refusal there leaves nothing half
 * printed. Pages are drawn either straight to the printer or, for a queue with a spooler, into a
 * temporary PDF that is submitted once it is complete. The progress box is kept alive by
 * processing events between pages, and its cancel flag is read at the same point. Errors leave
 * through Refuse, which keeps the reason for GetError; a cancelled run leaves it empty.
 */
#include "platform/PrintJob.h"

#include "gdi/PainterDC.h"
#include "gdi/View.h"
#include "gdi/printer/PrintSpooler.h"
#include "gdi/printer/PrinterDevice.h"
#include "gdi/printer/PrinterIds.h"
#include "platform/FrameworkIds.h"
#include "platform/PrintProgressDlg.h"
#include "res/Resource.h"

#include <QCoreApplication>
#include <QDir>
#include <QPrinter>
#include <QTemporaryDir>
#include <memory>

CPrintJob::CPrintJob(CView* pView, QPrinter* pPrinter, QWidget* pParentWnd)
    : m_pView(pView), m_pPrinter(pPrinter), m_pParentWnd(pParentWnd) {}

QString CPrintJob::PrinterDisplayName(QPrinter* pPrinter) {
    if (pPrinter->outputFormat() == QPrinter::PdfFormat)
        // The entry of the print dialog that chose it.
        return QCoreApplication::translate("QPrintDialog", "Print to File (PDF)");
    return pPrinter->printerName();
}

// Stores the reason and passes the result through, so a failing step can do both in its return
// statement.
CPrintJob::EResult CPrintJob::Refuse(EResult eResult, const QString& strReason) {
    m_strError = strReason;
    return eResult;
}

CPrintJob::EResult CPrintJob::Run() {
    m_strError.clear();
    CPrintInfo info;
    info.m_bDirect = m_bDirect;
    if (!m_pView->OnPreparePrinting(&info))
        return Cancelled;

    // Format and queue name are read after OnPreparePrinting, since the dialog it shows can change
    // the printer.
    const bool bToFile = m_pPrinter->outputFormat() == QPrinter::PdfFormat;
    const QString strQueue = m_pPrinter->printerName();
    if (!UsePrintableArea(m_pPrinter))
        return Refuse(CannotStart, LoadResString(IDS_PRINT_NO_PAGE_LAYOUT)
                                       .arg(bToFile ? PrinterDisplayName(m_pPrinter) : strQueue));
    // The sheet against the page that will print, before anything is sent.
    {
        // Back pages lie where the paper's edges put them.
        const QPageLayout area = PrintableAreaLayout(m_pPrinter);
        const QRectF rcFull = area.fullRect(QPageLayout::Inch);
        const QRectF rcPaint = ExactPaintRectInches(area);
        info.SetPaperInches(rcFull.width(), rcFull.height(), rcPaint.left(), rcPaint.top());
    }
    const QString strProblem = m_pView->GetPrintAreaProblem(
        ExactPaintRectInches(PrintableAreaLayout(m_pPrinter)).size(), &info);
    if (!strProblem.isEmpty() && m_fnConfirm && !m_fnConfirm(strProblem))
        return Cancelled;
    // A PDF printer writes its own file and needs no spooler; a queue without one is printed to
    // directly.
    const bool bSpool = !bToFile && m_pSpooler;
    if (bSpool) {
        QString strReason;
        if (!m_pSpooler->CheckQueue(strQueue, &strReason))
            return Refuse(CannotStart, strReason);
    }

    // A spooled job is the PDF that Qt's engine would send, written where we can see it go.
    QTemporaryDir spoolDir(QDir::tempPath() + QStringLiteral("/zarvok-print-XXXXXX"));
    // The directory above is removed with its contents when Run returns, so the spooler must have
    // taken the file by the time Submit returns. Being declared later, the printer that writes
    // there is destroyed first.
    std::unique_ptr<QPrinter> pSpoolFile;
    QString strSpoolPath;
    QRectF rcSpoolArea;
    if (bSpool) {
        if (!spoolDir.isValid())
            return Refuse(CannotStart, LoadResString(IDS_PRINT_NO_TEMP_FILE));
        strSpoolPath = spoolDir.filePath(QStringLiteral("job.pdf"));
        pSpoolFile = std::make_unique<QPrinter>(QPrinter::HighResolution);
        pSpoolFile->setOutputFormat(QPrinter::PdfFormat);
        pSpoolFile->setOutputFileName(strSpoolPath);
        // The same resolution as the real printer, so the view works with the same device units on
        // either route.
        pSpoolFile->setResolution(m_pPrinter->resolution());
        pSpoolFile->setColorMode(m_pPrinter->colorMode());
        // The whole page, drawn from the printable area's exact corner.
        const QPageLayout area = PrintableAreaLayout(m_pPrinter);
        rcSpoolArea = ExactPaintRectInches(area);
        // The PDF page is the whole sheet with no margins. The printable corner is put back by
        // SetPrintableArea below; without that the drawing would start at the paper's edge.
        pSpoolFile->setFullPage(true);
        if (!pSpoolFile->setPageLayout(QPageLayout(area.pageSize(), area.orientation(),
                                                   QMarginsF(0, 0, 0, 0), area.units(),
                                                   QMarginsF(0, 0, 0, 0))))
            return Refuse(CannotStart, LoadResString(IDS_PRINT_NO_PAGE_LAYOUT).arg(strQueue));
        pSpoolFile->setDocName(m_strDocTitle);
        pSpoolFile->setCreator(QCoreApplication::applicationName());
    }
    // Only the drawing goes to the target. The settings of m_pPrinter still matter for a spooled
    // job, because Submit is given that printer.
    QPrinter* pTarget = bSpool ? pSpoolFile.get() : m_pPrinter;

    m_pPrinter->setDocName(m_strDocTitle);
    // A job of fronts and backs turns each paper over between them; the printer's own choice
    // is back for the next job.
    struct CDuplexScope {
        QPrinter* pPrinter;
        QPrinter::DuplexMode eWas;
        ~CDuplexScope() { pPrinter->setDuplex(eWas); }
    } duplexScope{m_pPrinter, m_pPrinter->duplex()};
    if (info.m_eDuplex == CPrintInfo::EDuplex::LongEdge)
        m_pPrinter->setDuplex(QPrinter::DuplexLongSide);
    else if (info.m_eDuplex == CPrintInfo::EDuplex::ShortEdge)
        m_pPrinter->setDuplex(QPrinter::DuplexShortSide);
    CPrinterDevice device(pTarget);
    if (bSpool)
        device.SetPrintableArea(rcSpoolArea);
    // The message depends on the target: the output file, the temporary file or the queue.
    if (!device.StartDoc()) {
        if (bToFile)
            return Refuse(CannotStart,
                          LoadResString(IDS_PRINT_CANNOT_WRITE)
                              .arg(QDir::toNativeSeparators(m_pPrinter->outputFileName())));
        if (bSpool)
            return Refuse(CannotStart, LoadResString(IDS_PRINT_NO_TEMP_FILE));
        return Refuse(CannotStart, LoadResString(IDS_PRINT_CANNOT_START).arg(strQueue));
    }
    CPainterDC dc(&device);
    // The mode is set before the clip box is taken, so m_rectDraw is measured in hundredths of an
    // inch: 8 inches are 800 units.
    dc.SetMapMode(MM_LOENGLISH);
    info.m_rectDraw = dc.GetClipBox();

    const QString strPort = m_fnPort ? m_fnPort(m_pPrinter) : m_pPrinter->printerName();
    CPrintProgressDlg dlg(m_pParentWnd, m_strCaption, m_strDocTitle, PrinterDisplayName(m_pPrinter),
                          strPort);
    dlg.SetPage(info.GetFromPage());
    // Shown rather than executed, as the printing runs in this same function. The box is painted
    // and its button answers only when events are processed.
    dlg.show();
    QCoreApplication::processEvents();
    if (m_fnObserver)
        m_fnObserver(&dlg, 0);

    int nDone = 0;
    const int nLast = info.GetToPage();
    // Runs after each page and names the one to come: for pages 3 to 5 the box starts at 3, moves
    // to 4 and 5, and stays at 5. The cancel flag is read last, so a click handled just before, or
    // a cancel by the observer, stops the loop at once.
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
    // Tested before bOk, so a cancel is not reported as a failure. It also counts during the last
    // page, when all pages are already drawn.
    if (dlg.IsCancelled()) {
        device.Abort();
        return Cancelled;
    }
    // Called whatever bOk says, so the document is closed after a failed page too. It must come
    // before Submit, which needs the complete PDF.
    const bool bFinished = device.Finish();
    if (!bOk || !bFinished) {
        if (bToFile)
            return Refuse(Failed, LoadResString(IDS_PRINT_CANNOT_WRITE)
                                      .arg(QDir::toNativeSeparators(m_pPrinter->outputFileName())));
        return Refuse(Failed, LoadResString(IDS_PRINT_PAGE_FAILED));
    }
    if (bSpool) {
        QString strReason;
        // A refusal here is reported as CannotStart even though the pages were drawn into the
        // file.
        if (!m_pSpooler->Submit(m_pPrinter, strSpoolPath, m_strDocTitle, &strReason))
            return Refuse(CannotStart, strReason);
    }
    return Printed;
}
