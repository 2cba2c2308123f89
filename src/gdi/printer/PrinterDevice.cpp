#include "gdi/printer/PrinterDevice.h"

#include <QPrinter>

QPageLayout PrintableAreaLayout(const QPrinter* pPrinter) {
    const QPageLayout layout = pPrinter->pageLayout();
    // A PDF file has no unprintable edge, whatever the printer chosen before it left in the
    // layout's minimum margins.
    if (pPrinter->outputFormat() == QPrinter::PdfFormat)
        return QPageLayout(layout.pageSize(), layout.orientation(), QMarginsF(0, 0, 0, 0),
                           layout.units(), QMarginsF(0, 0, 0, 0));
    // Qt starts every printer with 10 pt margins; what the queue's PPD gives is the minimum.
    return QPageLayout(layout.pageSize(), layout.orientation(), layout.minimumMargins(),
                       layout.units(), QMarginsF(0, 0, 0, 0));
}

bool UsePrintableArea(QPrinter* pPrinter) {
    pPrinter->setFullPage(false);
    const QPageLayout layout = PrintableAreaLayout(pPrinter);
    if (pPrinter->outputFormat() == QPrinter::PdfFormat)
        return pPrinter->setPageLayout(layout);
    // A printer's engine keeps its own minimum margins and takes margins no smaller.
    return pPrinter->setPageMargins(layout.margins(), layout.units());
}

QRectF ExactPaintRectInches(const QPageLayout& layout) {
    // Converting to inches scales the margins; only a conversion to points rounds them.
    const QMarginsF margins = layout.margins(QPageLayout::Inch);
    const QRectF rcFull = layout.fullRect(QPageLayout::Inch);
    return rcFull.marginsRemoved(margins);
}

CPrinterDevice::CPrinterDevice(QPrinter* pPrinter) : m_pPrinter(pPrinter) {}

CPrinterDevice::~CPrinterDevice() {
    if (m_painter.isActive())
        m_painter.end();
}

bool CPrinterDevice::StartDoc() {
    if (m_bStarted)
        return true;
    if (!m_pPrinter || !m_painter.begin(m_pPrinter)) {
        m_strError = QStringLiteral("the printer cannot start the job");
        return false;
    }
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    m_bStarted = true;
    return true;
}

QPainter* CPrinterDevice::BeginPage(int) {
    if (!StartDoc())
        return nullptr;
    if (!m_bFirstPage && !m_pPrinter->newPage()) {
        m_strError = QStringLiteral("the printer cannot start a new page");
        return nullptr;
    }
    m_bFirstPage = false;
    if (!m_rcArea.isNull()) {
        m_painter.resetTransform();
        m_painter.translate(m_rcArea.left() * DpiX(), m_rcArea.top() * DpiY());
    }
    return &m_painter;
}

bool CPrinterDevice::EndPage(int) {
    return m_painter.isActive();
}

bool CPrinterDevice::Finish() {
    if (!m_bStarted)
        return true;
    if (!m_painter.end())
        return false;
    // A PDF file's fonts are put right once it is complete; it prints as it is if they cannot.
    if (m_pPrinter->outputFormat() == QPrinter::PdfFormat &&
        !m_pPrinter->outputFileName().isEmpty())
        m_pdfText.FixFile(m_pPrinter->outputFileName());
    return true;
}

void CPrinterDevice::Abort() {
    if (m_bStarted)
        m_pPrinter->abort();
    if (m_painter.isActive())
        m_painter.end();
}

CPdfTextRecord* CPrinterDevice::PdfText() {
    return m_pPrinter && m_pPrinter->outputFormat() == QPrinter::PdfFormat ? &m_pdfText : nullptr;
}

double CPrinterDevice::DpiX() const {
    return m_pPrinter->resolution();
}

double CPrinterDevice::DpiY() const {
    return m_pPrinter->resolution();
}

QSizeF CPrinterDevice::SurfaceInches() const {
    if (!m_rcArea.isNull())
        return m_rcArea.size();
    return m_pPrinter->pageLayout().paintRect(QPageLayout::Inch).size();
}
