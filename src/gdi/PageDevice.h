// Paged output for CPainterDC: PDF, PNG and SVG files (one painter per page where the format
// needs it). Printing and preview add their own devices.
#pragma once

#include <QByteArray>
#include <QPageLayout>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <memory>

class CPdfTextRecord;

class CPageDevice {
public:
    virtual ~CPageDevice() = default;
    // The painter for page nPage (from 1), or nullptr on failure (GetError says why).
    virtual QPainter* BeginPage(int nPage) = 0;
    virtual bool EndPage(int nPage) = 0;
    // Ends the job; false when the output could not be completed.
    virtual bool Finish() = 0;
    virtual double DpiX() const = 0;
    virtual double DpiY() const = 0;
    // Size of the drawing surface in inches (the whole page for files).
    virtual QSizeF SurfaceInches() const = 0;
    // The whole paper in inches, from the surface's corner (right and down); the surface itself
    // unless the device is a printer whose printable area starts inside the paper.
    virtual QRectF PaperInches() const { return QRectF(QPointF(0, 0), SurfaceInches()); }
    QString GetError() const { return m_strError; }
    // Where a PDF's drawing notes the texts of its glyphs; nullptr for other formats.
    virtual CPdfTextRecord* PdfText() { return nullptr; }

protected:
    QString m_strError;
};

// Creates the device for a file by its extension: .pdf, .png, .svg. With more than one page, a
// .png or .svg name gets the page number before the extension (out-2.png). Each file is
// written as COutputFile writes (gdi/OutputFile.h): aside, or straight into a device or
// a FIFO.
std::unique_ptr<CPageDevice> CreateFileDevice(const QString& strPath, const QPageSize& pageSize,
                                              int nDpi, int nPageCount, QString* pError);
// The same for a path in the bytes the command line gave, which need not be UTF-8.
std::unique_ptr<CPageDevice> CreateFileDevice(const QByteArray& path, const QPageSize& pageSize,
                                              int nDpi, int nPageCount, QString* pError);

// pDevice drawn as a printer whose printable area starts ptOffsetInches right of and below the
// page's corner: the drawing origin is there. A zero offset returns pDevice itself.
std::unique_ptr<CPageDevice> CreateOffsetDevice(std::unique_ptr<CPageDevice> pDevice,
                                                const QPointF& ptOffsetInches);

// The file name of page nPage of a PNG or SVG job of nPageCount pages.
QString PageFileName(const QString& strPath, int nPage, int nPageCount);
