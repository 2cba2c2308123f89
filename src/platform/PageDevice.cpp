/*
 * Turns painted pages into PDF, PNG or SVG files. CreateFileDevice checks its arguments, picks the
 * device by the path's extension and opens it; the caller then runs BeginPage, paints with the
 * painter it returns and calls EndPage for each page, and Finish once at the end. The PDF device
 * keeps one painter and one file for the whole job and commits in Finish, while the PNG and SVG
 * devices begin a painter and commit a file for each page. A failure returns false or null and
 * leaves its reason in m_strError. COffsetDevice wraps another device to shift its drawing origin.
 */
#include "platform/PageDevice.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

namespace {

QString WriteError(const QString& strPath, const QString& strReason) {
    return QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(strPath), strReason);
}

// The page size from its definition: QPageSize's inch sizes are rounded to 0.01 inch.
QSizeF ExactInches(const QPageSize& pageSize) {
    // A4 is defined as 210 x 297 mm, so its width is 210 / 25.4 = 8.2677 inches, which makes 2480
    // pixels at 300 dpi; the rounded 8.27 inches would make 2481.
    const QSizeF size = pageSize.definitionSize();
    double dPerInch = 1;
    switch (pageSize.definitionUnits()) {
    case QPageSize::Millimeter:
        dPerInch = 25.4;
        break;
    case QPageSize::Point:
        dPerInch = 72;
        break;
    case QPageSize::Pica:
        dPerInch = 6;
        break;
    case QPageSize::Didot:
        // A Didot point counts as 0.375 mm and a cicero as twelve of them, 4.5 mm, so an inch
        // holds about 67.7 or 5.64.
        dPerInch = 25.4 / 0.375;
        break;
    case QPageSize::Cicero:
        dPerInch = 25.4 / 4.5;
        break;
    case QPageSize::Inch:
        break;
    }
    return size / dPerInch;
}

QSize PagePixels(const QSizeF& sizeInches, int nDpi) {
    return {int(std::lround(sizeInches.width() * nDpi)),
            int(std::lround(sizeInches.height() * nDpi))};
}

// Glyphs are drawn smoothed; lines follow the pixel grid when they are whole pixels wide.
void PreparePainter(QPainter* pPainter) {
    pPainter->setRenderHint(QPainter::Antialiasing, true);
    pPainter->setRenderHint(QPainter::TextAntialiasing, true);
}

// One file for all pages; the writer streams each page out, so memory does not grow with them.
// Files are written aside and renamed over the old one only once complete, so a job that fails
// (a full disk) leaves what was there.
class CPdfDevice : public CPageDevice {
public:
    CPdfDevice(const QString& strPath, const QPageSize& pageSize, int nDpi)
        : m_file(strPath), m_pageSize(pageSize), m_nDpi(nDpi) {}
    ~CPdfDevice() override {
        if (m_painter.isActive())
            m_painter.end();
    }

    bool Open() {
        // QSaveFile writes to a temporary file, so the old file stays untouched until commit().
        if (!m_file.open(QIODevice::WriteOnly)) {
            m_strError = WriteError(m_file.fileName(), m_file.errorString());
            return false;
        }
        m_pWriter = std::make_unique<QPdfWriter>(&m_file);
        m_pWriter->setCreator(QStringLiteral("Zarvok"));
        m_pWriter->setTitle(QFileInfo(m_file.fileName()).completeBaseName());
        m_pWriter->setResolution(m_nDpi);
        m_pWriter->setPageSize(m_pageSize);
        // Without margins the painter's origin is the page's corner and the drawing area is the
        // full page that SurfaceInches() reports.
        m_pWriter->setPageMargins(QMarginsF(0, 0, 0, 0));
        return true;
    }

    // The first call begins the painter, which opens page one by itself; later calls only ask the
    // writer for a new page. The painter's state, its transform included, therefore carries over
    // from page to page. Once Finish has ended the painter, m_bBegun makes a further call fail
    // instead of starting a second document in the same file.
    QPainter* BeginPage(int) override {
        if (!m_painter.isActive()) {
            if (m_bBegun || !m_painter.begin(m_pWriter.get())) {
                m_strError = WriteError(m_file.fileName(), QStringLiteral("PDF output failed"));
                return nullptr;
            }
            m_bBegun = true;
            PreparePainter(&m_painter);
        } else if (!m_pWriter->newPage()) {
            m_strError = WriteError(m_file.fileName(), QStringLiteral("cannot start a new page"));
            return nullptr;
        }
        return &m_painter;
    }

    // The painter stays active between pages, so this only reports write errors the file has met
    // so far.
    bool EndPage(int) override { return Check(); }

    bool Finish() override {
        // A job without pages still gives a valid file, with one blank page.
        if (!m_bBegun && m_painter.begin(m_pWriter.get()))
            m_bBegun = true;
        // Ending the painter makes the writer put out the rest of the document, so it has to come
        // before the flush and the commit.
        if (m_painter.isActive())
            m_painter.end();
        // Flushed before the commit, which does not notice a failing last buffer.
        m_file.flush();
        // Returning before commit() keeps the old file; the temporary one is dropped with m_file.
        if (!Check())
            return false;
        if (!m_file.commit()) {
            m_strError = WriteError(m_file.fileName(), m_file.errorString());
            return false;
        }
        return true;
    }

    double DpiX() const override { return m_nDpi; }
    double DpiY() const override { return m_nDpi; }
    QSizeF SurfaceInches() const override { return ExactInches(m_pageSize); }

private:
    bool Check() {
        if (m_file.error() == QFileDevice::NoError)
            return true;
        m_strError = WriteError(m_file.fileName(), m_file.errorString());
        return false;
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // painter goes before the writer it paints on, and the writer before the file it writes to.
    QSaveFile m_file;
    QPageSize m_pageSize;
    int m_nDpi;
    std::unique_ptr<QPdfWriter> m_pWriter;
    QPainter m_painter;
    bool m_bBegun = false;
};

// Base of the formats that write one file per page.
class CFilePerPageDevice : public CPageDevice {
public:
    CFilePerPageDevice(const QString& strPath, const QPageSize& pageSize, int nDpi, int nPageCount)
        : m_strPath(strPath), m_pageSize(pageSize), m_nDpi(nDpi), m_nPageCount(nPageCount) {}

    // Only checks the directory, so a bad path fails before any page is painted; the files
    // themselves are opened page by page. A bare name such as "card.png" resolves to the current
    // directory.
    bool Open() {
        const QFileInfo dir(QFileInfo(m_strPath).absolutePath());
        if (!dir.isDir()) {
            m_strError = WriteError(m_strPath, QStringLiteral("no such directory"));
            return false;
        }
        if (!dir.isWritable()) {
            m_strError = WriteError(m_strPath, QStringLiteral("permission denied"));
            return false;
        }
        return true;
    }

    // Each page's file is already committed by its EndPage. The error text is not cleared between
    // pages, so one failed page makes the whole job fail here, though the pages written before it
    // stay on disk.
    bool Finish() override { return m_strError.isEmpty(); }
    double DpiX() const override { return m_nDpi; }
    double DpiY() const override { return m_nDpi; }
    QSizeF SurfaceInches() const override { return ExactInches(m_pageSize); }

protected:
    QString FileName(int nPage) const { return PageFileName(m_strPath, nPage, m_nPageCount); }
    QSize Pixels() const { return PagePixels(SurfaceInches(), m_nDpi); }
    // The painter on this page's device, or nullptr with the reason.
    QPainter* StartPainting(QPaintDevice* pDevice, int nPage) {
        if (!m_painter.begin(pDevice)) {
            m_strError = WriteError(FileName(nPage), QStringLiteral("cannot paint the page"));
            return nullptr;
        }
        PreparePainter(&m_painter);
        return &m_painter;
    }

    QString m_strPath;
    QPageSize m_pageSize;
    int m_nDpi;
    int m_nPageCount;
    QPainter m_painter;
};

// One image at a time: it is written and freed at the end of its page.
class CPngDevice : public CFilePerPageDevice {
public:
    using CFilePerPageDevice::CFilePerPageDevice;
    // m_image belongs to this class and is destroyed before the base's m_painter, so a page still
    // open must be ended here, while its image exists.
    ~CPngDevice() override {
        if (m_painter.isActive())
            m_painter.end();
    }

    QPainter* BeginPage(int nPage) override {
        // RGB32 takes four bytes a pixel: an A4 page at 600 dpi is 4961 x 7016 pixels, about 139
        // MB.
        m_image = QImage(Pixels(), QImage::Format_RGB32);
        if (m_image.isNull()) {
            m_strError = WriteError(
                FileName(nPage), QStringLiteral("a page of %1 x %2 pixels does not fit in memory")
                                     .arg(Pixels().width())
                                     .arg(Pixels().height()));
            return nullptr;
        }
        // An inch is 0.0254 m, so 300 dpi gives 11811 dots per metre. It is set before painting
        // starts because the painter takes the image's resolution from it when sizing fonts in
        // points; the PNG file records it too.
        const int nDotsPerMeter = int(std::lround(m_nDpi / 0.0254));
        m_image.setDotsPerMeterX(nDotsPerMeter);
        m_image.setDotsPerMeterY(nDotsPerMeter);
        // A new QImage has uninitialised pixels, so without this the unpainted parts of the page
        // would show garbage.
        m_image.fill(Qt::white);
        return StartPainting(&m_image, nPage);
    }

    bool EndPage(int nPage) override {
        if (m_painter.isActive())
            m_painter.end();
        QSaveFile file(FileName(nPage));
        bool bOk = file.open(QIODevice::WriteOnly);
        QImageWriter writer(&file, "png");
        // Flushed before the commit, which does not notice a failing last buffer.
        bOk = bOk && writer.write(m_image) && file.flush() && file.commit();
        if (!bOk) {
            // The file knows why a write failed; the image writer only that it did.
            m_strError = WriteError(FileName(nPage), file.error() != QFileDevice::NoError
                                                         ? file.errorString()
                                                         : writer.errorString());
        }
        m_image = QImage();
        return bOk;
    }

private:
    QImage m_image;
};

class CSvgDevice : public CFilePerPageDevice {
public:
    using CFilePerPageDevice::CFilePerPageDevice;
    // The generator and the file go before the base's m_painter, so a page still open is ended
    // while both exist.
    ~CSvgDevice() override {
        if (m_painter.isActive())
            m_painter.end();
    }

    QPainter* BeginPage(int nPage) override {
        m_pFile = std::make_unique<QSaveFile>(FileName(nPage));
        if (!m_pFile->open(QIODevice::WriteOnly)) {
            m_strError = WriteError(FileName(nPage), m_pFile->errorString());
            return nullptr;
        }
        m_pGenerator = std::make_unique<QSvgGenerator>();
        m_pGenerator->setOutputDevice(m_pFile.get());
        // Size and resolution together give the page's physical size: 2480 pixels at 300 dpi are
        // about 210 mm. The view box of the same size keeps one drawing unit equal to one pixel.
        // All of this must be set before the painter begins.
        m_pGenerator->setSize(Pixels());
        m_pGenerator->setViewBox(QRect(QPoint(0, 0), Pixels()));
        m_pGenerator->setResolution(m_nDpi);
        m_pGenerator->setTitle(QFileInfo(FileName(nPage)).completeBaseName());
        return StartPainting(m_pGenerator.get(), nPage);
    }

    bool EndPage(int nPage) override {
        if (m_painter.isActive())
            m_painter.end();
        // The generator holds a plain pointer to the file, so it goes first, after the painter's
        // end has made it write the SVG.
        m_pGenerator.reset();
        // Flushed before the commit, which does not notice a failing last buffer.
        bool bOk = m_pFile && m_pFile->flush() && m_pFile->commit();
        if (!bOk)
            m_strError = WriteError(FileName(nPage), m_pFile ? m_pFile->errorString()
                                                             : QStringLiteral("page not started"));
        m_pFile.reset();
        return bOk;
    }

private:
    // Declared before the generator so that it is destroyed after it.
    std::unique_ptr<QSaveFile> m_pFile;
    std::unique_ptr<QSvgGenerator> m_pGenerator;
};

} // namespace

// Returns an opened device, or null with the reason in pError, which may itself be null.
// nPageCount only serves to name the files of the PNG and SVG devices; a PDF takes strPath as it
// is.
std::unique_ptr<CPageDevice> CreateFileDevice(const QString& strPath, const QPageSize& pageSize,
                                              int nDpi, int nPageCount, QString* pError) {
    auto fail = [&](const QString& strError) -> std::unique_ptr<CPageDevice> {
        if (pError)
            *pError = strError;
        return nullptr;
    };
    if (!pageSize.isValid())
        return fail(WriteError(strPath, QStringLiteral("invalid page size")));
    if (nDpi <= 0)
        return fail(WriteError(strPath, QStringLiteral("invalid resolution %1 dpi").arg(nDpi)));

    // The part after the last dot, in lower case: "cards.v2.PDF" gives "pdf".
    const QString strExt = QFileInfo(strPath).suffix().toLower();
    if (strExt == QLatin1String("pdf")) {
        auto pDevice = std::make_unique<CPdfDevice>(strPath, pageSize, nDpi);
        if (!pDevice->Open())
            return fail(pDevice->GetError());
        return pDevice;
    }
    std::unique_ptr<CFilePerPageDevice> pDevice;
    if (strExt == QLatin1String("png"))
        pDevice = std::make_unique<CPngDevice>(strPath, pageSize, nDpi, nPageCount);
    else if (strExt == QLatin1String("svg"))
        pDevice = std::make_unique<CSvgDevice>(strPath, pageSize, nDpi, nPageCount);
    else if (strExt.isEmpty())
        return fail(
            WriteError(strPath, QStringLiteral("no file extension (use .pdf, .png or .svg)")));
    else
        return fail(WriteError(
            strPath, QStringLiteral("unknown format .%1 (use .pdf, .png or .svg)").arg(strExt)));
    if (!pDevice->Open())
        return fail(pDevice->GetError());
    return pDevice;
}

// A single page keeps the path unchanged. Otherwise the number goes before the extension: page 2
// of 3 of "card.png" keeps 8 - 3 - 1 = 4 characters, "card", and becomes "card-2.png". Numbers are
// not padded with zeros.
QString PageFileName(const QString& strPath, int nPage, int nPageCount) {
    if (nPageCount <= 1)
        return strPath;
    const QString strSuffix = QFileInfo(strPath).suffix();
    const QString strNumber = QStringLiteral("-%1").arg(nPage);
    if (strSuffix.isEmpty())
        return strPath + strNumber;
    return strPath.left(strPath.size() - strSuffix.size() - 1) + strNumber + QLatin1Char('.') +
           strSuffix;
}

namespace {

// The surface of a printer whose printable area starts ptOffset inches from the page's corner:
// the drawing origin moves there and the surface ends at the page's edge.
class COffsetDevice : public CPageDevice {
public:
    COffsetDevice(std::unique_ptr<CPageDevice> pDevice, const QPointF& ptOffset)
        : m_pDevice(std::move(pDevice)), m_ptOffset(ptOffset) {}

    QPainter* BeginPage(int nPage) override {
        QPainter* pPainter = m_pDevice->BeginPage(nPage);
        if (!pPainter) {
            m_strError = m_pDevice->GetError();
            return nullptr;
        }
        // A PDF job hands out the same running painter for every page, so without the reset the
        // offset would add up from page to page.
        pPainter->resetTransform();
        // The painter works in device pixels: 0.25 inch at 600 dpi moves the origin by 150.
        pPainter->translate(m_ptOffset.x() * DpiX(), m_ptOffset.y() * DpiY());
        return pPainter;
    }
    bool EndPage(int nPage) override { return Keep(m_pDevice->EndPage(nPage)); }
    bool Finish() override { return Keep(m_pDevice->Finish()); }
    double DpiX() const override { return m_pDevice->DpiX(); }
    double DpiY() const override { return m_pDevice->DpiY(); }
    QSizeF SurfaceInches() const override {
        const QSizeF size = m_pDevice->SurfaceInches();
        // An offset larger than the page gives an empty surface, not a negative size.
        return {std::max(0.0, size.width() - m_ptOffset.x()),
                std::max(0.0, size.height() - m_ptOffset.y())};
    }

private:
    // Callers ask this device for the error, so the wrapped device's reason is copied over when it
    // fails.
    bool Keep(bool bOk) {
        if (!bOk)
            m_strError = m_pDevice->GetError();
        return bOk;
    }

    std::unique_ptr<CPageDevice> m_pDevice;
    QPointF m_ptOffset;
};

} // namespace

std::unique_ptr<CPageDevice> CreateOffsetDevice(std::unique_ptr<CPageDevice> pDevice,
                                                const QPointF& ptOffsetInches) {
    // A null device passes through, so a failed creation stays null, and a zero offset needs no
    // wrapper.
    if (!pDevice || ptOffsetInches.isNull())
        return pDevice;
    return std::make_unique<COffsetDevice>(std::move(pDevice), ptOffsetInches);
}
