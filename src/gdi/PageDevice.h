// Paged output for CPainterDC: PDF, PNG and SVG files (one painter per page where the format
// needs it). Printing and preview add their own devices.
#pragma once

#include "gdi/OutputFile.h"

#include <QByteArray>
#include <QPageLayout>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <memory>

class CPdfTextRecord;

// One page drawn apart from the others, on any thread: begun, painted, and ended into the bytes
// of its file.
class CPageEncoder {
public:
    virtual ~CPageEncoder() = default;
    // The painter, or nullptr with the reason.
    virtual QPainter* Begin(QString* pError) = 0;
    virtual bool End(QByteArray* pBytes, QString* pError) = 0;
};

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

    // Formats whose pages are files of their own can draw several pages at once: an encoder
    // for page nPage, which a thread of its own may use while others draw other pages, then
    // WritePage on the job's thread, page after page. A PDF draws its pages in turn.
    virtual bool CanDrawPagesApart() const { return false; }
    virtual std::unique_ptr<CPageEncoder> NewPageEncoder(int /*nPage*/) const { return nullptr; }
    virtual bool WritePage(int /*nPage*/, const QByteArray& /*bytes*/) { return false; }
    // WritePage in two steps, for pages drawn apart: the file written and made durable aside by
    // the thread that drew it (nullptr with the reason), then put in place on the job's thread,
    // in page order. A file that is not replaced but written into (a FIFO, a device) is
    // written then; a page file not put in place leaves nothing.
    virtual std::unique_ptr<COutputFile> WriteAside(int /*nPage*/, const QByteArray& /*bytes*/,
                                                    QString* /*pError*/) const {
        return nullptr;
    }
    virtual bool PutInPlace(int /*nPage*/, COutputFile* /*pFile*/, const QByteArray& /*bytes*/) {
        return false;
    }
    // A format of one file for every page that can still draw several pages at once: split
    // into nParts parts before the first page, each part drawn in turn and then ended (Finish)
    // by a thread of its own, page i of the job (from 0) going to part i % nParts; the job's
    // Finish joins them into the one file. MostParts is how many parts the job's pages pay
    // for (1: it is drawn in turn); SplitIntoParts false leaves the device as it was.
    virtual int MostParts() const { return 1; }
    virtual bool SplitIntoParts(int /*nParts*/) { return false; }
    virtual CPageDevice* Part(int /*nPart*/) { return nullptr; }
    // The memory a page takes while it is drawn, in bytes.
    virtual qint64 PageMemory() const { return 0; }
    // For a page drawn apart that failed.
    void SetError(const QString& strError) { m_strError = strError; }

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

// The quality PNG pages are written with: zlib level 4 instead of Qt's 6, which takes about a
// sixth less time for files about 3 % larger.
constexpr int kPngPageQuality = 50;

// The file name of page nPage of a PNG or SVG job of nPageCount pages.
QString PageFileName(const QString& strPath, int nPage, int nPageCount);
