// Paged output on a printer (CUPS or a PDF file, as the print dialog chose): the printable
// area's top-left corner is the origin of the drawing surface.
#pragma once

#include "gdi/PageDevice.h"
#include "gdi/PdfText.h"

#include <QRectF>

class QPrinter;

// The printer's page layout with the printable area as the drawing surface: the margins are the
// printer's own hardware margins (none for a PDF file), never Qt's default ones.
QPageLayout PrintableAreaLayout(const QPrinter* pPrinter);
// Gives pPrinter that layout, as a job must before it starts; false when the printer does not
// take it.
bool UsePrintableArea(QPrinter* pPrinter);

class CPrinterDevice : public CPageDevice {
public:
    explicit CPrinterDevice(QPrinter* pPrinter);
    ~CPrinterDevice() override;

    // Draws on the whole page with the origin at rcInches' corner and rcInches as the surface:
    // Qt's own printable area rounds the margins to whole points.
    void SetPrintableArea(const QRectF& rcInches) { m_rcArea = rcInches; }

    // Starts the print job; false when the printer cannot start one.
    bool StartDoc();
    // Page 1 of the job (the job starts if it has not), then a new sheet for each page.
    QPainter* BeginPage(int nPage) override;
    bool EndPage(int nPage) override;
    // Ends the job, which then goes to the printer.
    bool Finish() override;
    // Ends the job so that nothing of it is printed.
    void Abort();

    double DpiX() const override;
    double DpiY() const override;
    QSizeF SurfaceInches() const override;
    CPdfTextRecord* PdfText() override;

private:
    CPdfTextRecord m_pdfText;
    QPrinter* m_pPrinter;
    QPainter m_painter;
    bool m_bStarted = false;
    bool m_bFirstPage = true;
    QRectF m_rcArea;
};

// The printable area of layout in inches, from its margins as they are, not rounded.
QRectF ExactPaintRectInches(const QPageLayout& layout);
