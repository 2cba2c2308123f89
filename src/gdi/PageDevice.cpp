#include "gdi/PageDevice.h"

#include "gdi/PdfJoin.h"
#include "gdi/PdfText.h"

#include "gdi/OutputFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>
#include <sys/stat.h>

namespace {

QString WriteError(const QString& strPath, const QString& strReason) {
    return QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(strPath), strReason);
}

QString WriteError(const QByteArray& path, const QString& strReason) {
    return WriteError(QFile::decodeName(path), strReason);
}

// The page size from its definition: QPageSize's inch sizes are rounded to 0.01 inch.
QSizeF ExactInches(const QPageSize& pageSize) {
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

// One rule for text and for bytes: the number goes before the extension of the file name.
template <class TString> TString NumberedName(const TString& path, int nPage, int nPageCount) {
    if (nPageCount <= 1)
        return path;
    const qsizetype nDot = path.lastIndexOf('.');
    const TString number = TString("-") + TString::number(nPage);
    if (nDot < 0 || nDot < path.lastIndexOf('/') || nDot == path.size() - 1)
        return path + number;
    return path.left(nDot) + number + path.mid(nDot);
}

QString Title(const QByteArray& path) {
    return QFileInfo(QFile::decodeName(path)).completeBaseName();
}

// Passes what the PDF writer writes on to the file, except from Hold on: the writer then ends
// the document, and its fonts are put right before they go out.
class CTailDevice : public QIODevice {
public:
    explicit CTailDevice(QIODevice* pTarget) : m_pTarget(pTarget) { open(QIODevice::WriteOnly); }
    void Hold() { m_bHolding = true; }
    // Writes what was held, as pdfText puts it right (or as it came when it cannot).
    bool Release(const CPdfTextRecord& pdfText) {
        QByteArray fixed;
        const QByteArray& out = pdfText.FixTail(m_held, m_nPassed, &fixed) ? fixed : m_held;
        m_bHolding = false;
        return WriteAll(m_pTarget, out.constData(), out.size());
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* pData, qint64 nSize) override {
        if (m_bHolding) {
            m_held.append(pData, nSize);
            return nSize;
        }
        if (!WriteAll(m_pTarget, pData, nSize))
            return -1;
        m_nPassed += nSize;
        return nSize;
    }

private:
    QIODevice* m_pTarget;
    QByteArray m_held;
    qint64 m_nPassed = 0;
    bool m_bHolding = false;
};

// One PDF document drawn page after page into a device: Qt's writer, its painter and the
// record of the texts drawn, the fonts put right as the document ends.
class CPdfDocument {
public:
    CPdfDocument(QIODevice* pTarget, const QString& strTitle, const QPageSize& pageSize, int nDpi)
        : m_tail(pTarget), m_writer(&m_tail) {
        m_writer.setCreator(QStringLiteral("Zarvok"));
        m_writer.setTitle(strTitle);
        m_writer.setResolution(nDpi);
        m_writer.setPageSize(pageSize);
        m_writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    }
    ~CPdfDocument() {
        if (m_painter.isActive())
            m_painter.end();
    }

    // The painter of the next page, or nullptr when the writer fails.
    QPainter* BeginPage() {
        if (!m_painter.isActive()) {
            if (m_bBegun || !m_painter.begin(&m_writer))
                return nullptr;
            m_bBegun = true;
            PreparePainter(&m_painter);
        } else if (!m_writer.newPage()) {
            return nullptr;
        }
        return &m_painter;
    }
    bool HasPages() const { return m_bBegun; }
    // Ends the document; one without pages gets a blank page, so that it is still a PDF.
    bool End() {
        if (!m_bBegun) {
            if (!m_painter.begin(&m_writer))
                return false;
            m_bBegun = true;
        }
        if (!m_painter.isActive())
            return false;
        m_tail.Hold();
        m_painter.end();
        return m_tail.Release(m_pdfText);
    }
    CPdfTextRecord* PdfText() { return &m_pdfText; }

private:
    CPdfTextRecord m_pdfText;
    CTailDevice m_tail; // between the writer and the target
    QPdfWriter m_writer;
    QPainter m_painter;
    bool m_bBegun = false;
};

// A part of a PDF job: its pages in a document of their own in a temporary file, drawn and
// ended by one thread.
class CPdfPart : public CPageDevice {
public:
    // path is the job's file, which the messages name: the part's own file has no name.
    CPdfPart(const QByteArray& path, const QPageSize& pageSize, int nDpi)
        : m_path(path), m_pageSize(pageSize), m_nDpi(nDpi),
          m_file(QDir::tempPath() + QStringLiteral("/zarvok-part-XXXXXX.pdf")) {}
    // Written through its descriptor, read back through the file.
    bool Open() {
        if (!m_file.open() || !m_writer.OpenFd(m_file.handle()))
            return false;
        m_pDocument = std::make_unique<CPdfDocument>(&m_writer, Title(m_path), m_pageSize, m_nDpi);
        return true;
    }

    QPainter* BeginPage(int) override {
        QPainter* pPainter = m_pDocument->BeginPage();
        if (!pPainter)
            m_strError = WriteError(m_path, QStringLiteral("PDF output failed"));
        return pPainter;
    }
    bool EndPage(int) override { return Check(); }
    // A part without pages stays empty.
    bool Finish() override {
        const bool bEnded = !m_pDocument->HasPages() || m_pDocument->End();
        m_pDocument.reset();
        m_writer.Flush();
        if (!Check())
            return false;
        if (!bEnded)
            m_strError = WriteError(m_path, QStringLiteral("PDF output failed"));
        return bEnded;
    }
    double DpiX() const override { return m_nDpi; }
    double DpiY() const override { return m_nDpi; }
    QSizeF SurfaceInches() const override { return ExactInches(m_pageSize); }
    CPdfTextRecord* PdfText() override { return m_pDocument ? m_pDocument->PdfText() : nullptr; }
    QIODevice* File() { return &m_file; }

private:
    bool Check() {
        if (m_strError.isEmpty() && m_writer.Errno() != 0)
            m_strError = WriteError(m_path, QStringLiteral("%1 (in a temporary file in %2)")
                                                .arg(ErrnoReason(m_writer.Errno()),
                                                     QDir::toNativeSeparators(QDir::tempPath())));
        return m_strError.isEmpty();
    }

    QByteArray m_path;
    QPageSize m_pageSize;
    int m_nDpi;
    QTemporaryFile m_file;
    CFdWriter m_writer; // into m_file; outlives the document, which writes into it
    std::unique_ptr<CPdfDocument> m_pDocument;
};

// One file for all pages; the writer streams each page out, so memory does not grow with them.
// A regular file is written aside and renamed over the old one only once complete, so a job
// that fails (a full disk) leaves what was there. A long job may be drawn in parts, one thread
// each, joined into the file at the end.
class CPdfDevice : public CPageDevice {
public:
    CPdfDevice(const QByteArray& path, const QPageSize& pageSize, int nDpi, int nPageCount)
        : m_path(path), m_out(path), m_pageSize(pageSize), m_nDpi(nDpi), m_nPageCount(nPageCount) {}

    bool Open() {
        if (!m_out.Open()) {
            m_strError = WriteError(m_path, m_out.GetReason());
            return false;
        }
        m_pWhole =
            std::make_unique<CPdfDocument>(m_out.GetDevice(), Title(m_path), m_pageSize, m_nDpi);
        return true;
    }

    QPainter* BeginPage(int) override {
        QPainter* pPainter = m_pWhole->BeginPage();
        if (!pPainter)
            m_strError = WriteError(m_path, QStringLiteral("PDF output failed"));
        return pPainter;
    }

    bool EndPage(int) override { return Check(m_out.IsOk()); }

    bool Finish() override {
        if (!m_parts.empty())
            return FinishParts();
        if (!m_pWhole->End())
            return Check(false);
        return Check(m_out.Commit());
    }

    // A part's document costs its fonts and pictures once more: a part pays for itself from
    // this many pages on.
    static constexpr int kPagesPerPart = 32;
    int MostParts() const override { return std::max(1, m_nPageCount / kPagesPerPart); }
    bool SplitIntoParts(int nParts) override {
        if (m_pWhole->HasPages() || !m_parts.empty() || nParts < 2)
            return false;
        for (int i = 0; i < nParts; ++i) {
            auto pPart = std::make_unique<CPdfPart>(m_path, m_pageSize, m_nDpi);
            if (!pPart->Open()) {
                m_parts.clear();
                return false;
            }
            m_parts.push_back(std::move(pPart));
        }
        return true;
    }
    CPageDevice* Part(int nPart) override {
        return nPart >= 0 && nPart < int(m_parts.size()) ? m_parts[size_t(nPart)].get() : nullptr;
    }

    double DpiX() const override { return m_nDpi; }
    double DpiY() const override { return m_nDpi; }
    QSizeF SurfaceInches() const override { return ExactInches(m_pageSize); }
    CPdfTextRecord* PdfText() override { return m_pWhole->PdfText(); }

private:
    bool Check(bool bOk) {
        if (!bOk)
            m_strError = WriteError(m_path, m_out.GetReason());
        return bOk;
    }

    // The parts, each ended by its own thread, joined into the file.
    bool FinishParts() {
        // A page that failed has told why already.
        if (!m_strError.isEmpty())
            return false;
        std::vector<QIODevice*> files;
        for (const auto& pPart : m_parts) {
            if (!pPart->GetError().isEmpty()) {
                m_strError = pPart->GetError();
                return false;
            }
            files.push_back(pPart->File());
        }
        // A job without pages gives its one blank page, as one drawn in turn does.
        if (std::all_of(files.cbegin(), files.cend(),
                        [](QIODevice* pFile) { return pFile->size() == 0; }))
            return m_pWhole->End() ? Check(m_out.Commit()) : Check(false);
        QString strReason;
        if (!JoinPdfParts(files, m_out.GetDevice(), &strReason)) {
            m_strError = WriteError(m_path, m_out.IsOk() ? strReason : m_out.GetReason());
            return false;
        }
        return Check(m_out.Commit());
    }

    QByteArray m_path;
    COutputFile m_out; // outlives the document, which writes into it
    QPageSize m_pageSize;
    int m_nDpi;
    int m_nPageCount;
    std::unique_ptr<CPdfDocument> m_pWhole;
    std::vector<std::unique_ptr<CPdfPart>> m_parts;
};

// Base of the formats that write one file per page: each page is drawn into its file's bytes
// by an encoder, on this thread or on one of its own, and written out in page order.
class CFilePerPageDevice : public CPageDevice {
public:
    CFilePerPageDevice(const QByteArray& path, const QPageSize& pageSize, int nDpi, int nPageCount)
        : m_path(path), m_pageSize(pageSize), m_nDpi(nDpi), m_nPageCount(nPageCount) {}

    // Whether the pages can be written is known for each page's file only (one may be a
    // device, another in a directory of its own through a link); a missing directory is
    // told before any page is drawn.
    bool Open() {
        const qsizetype nSlash = m_path.lastIndexOf('/');
        const QByteArray dir = nSlash < 0 ? QByteArray(".") : m_path.left(nSlash + 1);
        struct stat st;
        if (::stat(dir.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            m_strError = WriteError(m_path, QStringLiteral("no such directory"));
            return false;
        }
        return true;
    }

    QPainter* BeginPage(int nPage) override {
        m_pEncoder = NewPageEncoder(nPage);
        QPainter* pPainter = m_pEncoder->Begin(&m_strError);
        if (!pPainter)
            m_pEncoder.reset();
        return pPainter;
    }

    bool EndPage(int nPage) override {
        QByteArray bytes;
        const bool bEncoded = m_pEncoder && m_pEncoder->End(&bytes, &m_strError);
        m_pEncoder.reset();
        return bEncoded && WritePage(nPage, bytes);
    }

    bool WritePage(int nPage, const QByteArray& bytes) override {
        COutputFile out(FileName(nPage));
        if (!out.Open() || out.GetDevice()->write(bytes) != bytes.size() || !out.Commit()) {
            m_strError = WriteError(FileName(nPage), out.GetReason());
            return false;
        }
        return true;
    }

    std::unique_ptr<COutputFile> WriteAside(int nPage, const QByteArray& bytes,
                                            QString* pError) const override {
        auto pOut = std::make_unique<COutputFile>(FileName(nPage));
        if (!pOut->Open() || (!pOut->IsStraight() &&
                              (pOut->GetDevice()->write(bytes) != bytes.size() || !pOut->Sync()))) {
            *pError = WriteError(FileName(nPage), pOut->GetReason());
            return nullptr;
        }
        return pOut;
    }

    bool PutInPlace(int nPage, COutputFile* pOut, const QByteArray& bytes) override {
        if ((pOut->IsStraight() && pOut->GetDevice()->write(bytes) != bytes.size()) ||
            !pOut->Commit()) {
            m_strError = WriteError(FileName(nPage), pOut->GetReason());
            return false;
        }
        return true;
    }

    bool CanDrawPagesApart() const override { return true; }
    bool Finish() override { return m_strError.isEmpty(); }
    double DpiX() const override { return m_nDpi; }
    double DpiY() const override { return m_nDpi; }
    QSizeF SurfaceInches() const override { return ExactInches(m_pageSize); }

protected:
    QByteArray FileName(int nPage) const { return NumberedName(m_path, nPage, m_nPageCount); }
    QSize Pixels() const { return PagePixels(SurfaceInches(), m_nDpi); }

    QByteArray m_path;
    QPageSize m_pageSize;
    int m_nDpi;
    int m_nPageCount;

private:
    std::unique_ptr<CPageEncoder> m_pEncoder; // the page being drawn on this thread
};

// The painter of an encoder's page, or nullptr with the reason.
QPainter* StartPainting(QPainter* pPainter, QPaintDevice* pDevice, const QByteArray& name,
                        QString* pError) {
    if (!pPainter->begin(pDevice)) {
        *pError = WriteError(name, QStringLiteral("cannot paint the page"));
        return nullptr;
    }
    PreparePainter(pPainter);
    return pPainter;
}

// One image per page, freed once it is compressed.
class CPngEncoder : public CPageEncoder {
public:
    CPngEncoder(const QByteArray& name, const QSize& pixels, int nDpi)
        : m_name(name), m_pixels(pixels), m_nDpi(nDpi) {}
    ~CPngEncoder() override {
        if (m_painter.isActive())
            m_painter.end();
    }

    QPainter* Begin(QString* pError) override {
        m_image = QImage(m_pixels, QImage::Format_RGB32);
        if (m_image.isNull()) {
            *pError =
                WriteError(m_name, QStringLiteral("a page of %1 x %2 pixels does not fit in memory")
                                       .arg(m_pixels.width())
                                       .arg(m_pixels.height()));
            return nullptr;
        }
        const int nDotsPerMeter = int(std::lround(m_nDpi / 0.0254));
        m_image.setDotsPerMeterX(nDotsPerMeter);
        m_image.setDotsPerMeterY(nDotsPerMeter);
        m_image.fill(Qt::white);
        return StartPainting(&m_painter, &m_image, m_name, pError);
    }

    bool End(QByteArray* pBytes, QString* pError) override {
        if (m_painter.isActive())
            m_painter.end();
        QBuffer buffer(pBytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "png");
        writer.setQuality(kPngPageQuality);
        const bool bOk = writer.write(m_image);
        if (!bOk)
            *pError = WriteError(m_name, writer.errorString());
        m_image = QImage();
        return bOk;
    }

private:
    QByteArray m_name;
    QSize m_pixels;
    int m_nDpi;
    QImage m_image;
    QPainter m_painter;
};

class CPngDevice : public CFilePerPageDevice {
public:
    using CFilePerPageDevice::CFilePerPageDevice;
    std::unique_ptr<CPageEncoder> NewPageEncoder(int nPage) const override {
        return std::make_unique<CPngEncoder>(FileName(nPage), Pixels(), m_nDpi);
    }
    qint64 PageMemory() const override { return qint64(Pixels().width()) * Pixels().height() * 4; }
};

class CSvgEncoder : public CPageEncoder {
public:
    CSvgEncoder(const QByteArray& name, const QSize& pixels, int nDpi)
        : m_name(name), m_pixels(pixels), m_nDpi(nDpi) {}
    ~CSvgEncoder() override {
        if (m_painter.isActive())
            m_painter.end();
    }

    QPainter* Begin(QString* pError) override {
        m_buffer.open(QIODevice::WriteOnly);
        m_generator.setOutputDevice(&m_buffer);
        m_generator.setSize(m_pixels);
        m_generator.setViewBox(QRect(QPoint(0, 0), m_pixels));
        m_generator.setResolution(m_nDpi);
        m_generator.setTitle(Title(m_name));
        return StartPainting(&m_painter, &m_generator, m_name, pError);
    }

    bool End(QByteArray* pBytes, QString*) override {
        if (m_painter.isActive())
            m_painter.end();
        *pBytes = m_buffer.data();
        return true;
    }

private:
    QByteArray m_name;
    QSize m_pixels;
    int m_nDpi;
    QBuffer m_buffer;
    QSvgGenerator m_generator;
    QPainter m_painter;
};

class CSvgDevice : public CFilePerPageDevice {
public:
    using CFilePerPageDevice::CFilePerPageDevice;
    std::unique_ptr<CPageEncoder> NewPageEncoder(int nPage) const override {
        return std::make_unique<CSvgEncoder>(FileName(nPage), Pixels(), m_nDpi);
    }
};

} // namespace

std::unique_ptr<CPageDevice> CreateFileDevice(const QString& strPath, const QPageSize& pageSize,
                                              int nDpi, int nPageCount, QString* pError) {
    return CreateFileDevice(QFile::encodeName(strPath), pageSize, nDpi, nPageCount, pError);
}

std::unique_ptr<CPageDevice> CreateFileDevice(const QByteArray& path, const QPageSize& pageSize,
                                              int nDpi, int nPageCount, QString* pError) {
    auto fail = [&](const QString& strError) -> std::unique_ptr<CPageDevice> {
        if (pError)
            *pError = strError;
        return nullptr;
    };
    if (!pageSize.isValid())
        return fail(WriteError(path, QStringLiteral("invalid page size")));
    if (nDpi <= 0)
        return fail(WriteError(path, QStringLiteral("invalid resolution %1 dpi").arg(nDpi)));

    const QByteArray ext = PathSuffix(path);
    if (ext == "pdf") {
        auto pDevice = std::make_unique<CPdfDevice>(path, pageSize, nDpi, nPageCount);
        if (!pDevice->Open())
            return fail(pDevice->GetError());
        return pDevice;
    }
    std::unique_ptr<CFilePerPageDevice> pDevice;
    if (ext == "png")
        pDevice = std::make_unique<CPngDevice>(path, pageSize, nDpi, nPageCount);
    else if (ext == "svg")
        pDevice = std::make_unique<CSvgDevice>(path, pageSize, nDpi, nPageCount);
    else if (ext.isEmpty())
        return fail(WriteError(path, QStringLiteral("no file extension (use .pdf, .png or .svg)")));
    else
        return fail(WriteError(path, QStringLiteral("unknown format .%1 (use .pdf, .png or .svg)")
                                         .arg(QFile::decodeName(ext))));
    if (!pDevice->Open())
        return fail(pDevice->GetError());
    return pDevice;
}

QString PageFileName(const QString& strPath, int nPage, int nPageCount) {
    return NumberedName(strPath, nPage, nPageCount);
}

namespace {

// The surface of a printer whose printable area starts ptOffset inches from the page's corner:
// the drawing origin moves there and the surface ends at the page's edge.
class COffsetDevice : public CPageDevice {
public:
    COffsetDevice(std::unique_ptr<CPageDevice> pDevice, const QPointF& ptOffset)
        : m_pOwned(std::move(pDevice)), m_pDevice(m_pOwned.get()), m_ptOffset(ptOffset) {}
    // A part of another offset device's inner device.
    COffsetDevice(CPageDevice* pPart, const QPointF& ptOffset)
        : m_pDevice(pPart), m_ptOffset(ptOffset) {}

    QPainter* BeginPage(int nPage) override {
        QPainter* pPainter = m_pDevice->BeginPage(nPage);
        if (!pPainter) {
            m_strError = m_pDevice->GetError();
            return nullptr;
        }
        pPainter->resetTransform();
        pPainter->translate(m_ptOffset.x() * DpiX(), m_ptOffset.y() * DpiY());
        return pPainter;
    }
    bool EndPage(int nPage) override { return Keep(m_pDevice->EndPage(nPage)); }
    bool Finish() override { return Keep(m_pDevice->Finish()); }
    bool CanDrawPagesApart() const override { return m_pDevice->CanDrawPagesApart(); }
    std::unique_ptr<CPageEncoder> NewPageEncoder(int nPage) const override;
    bool WritePage(int nPage, const QByteArray& bytes) override {
        return Keep(m_pDevice->WritePage(nPage, bytes));
    }
    std::unique_ptr<COutputFile> WriteAside(int nPage, const QByteArray& bytes,
                                            QString* pError) const override {
        return m_pDevice->WriteAside(nPage, bytes, pError);
    }
    bool PutInPlace(int nPage, COutputFile* pOut, const QByteArray& bytes) override {
        return Keep(m_pDevice->PutInPlace(nPage, pOut, bytes));
    }
    qint64 PageMemory() const override { return m_pDevice->PageMemory(); }
    int MostParts() const override { return m_pDevice->MostParts(); }
    bool SplitIntoParts(int nParts) override {
        if (!m_pDevice->SplitIntoParts(nParts))
            return false;
        for (int i = 0; i < nParts; ++i)
            m_parts.push_back(std::make_unique<COffsetDevice>(m_pDevice->Part(i), m_ptOffset));
        return true;
    }
    CPageDevice* Part(int nPart) override {
        return nPart >= 0 && nPart < int(m_parts.size()) ? m_parts[size_t(nPart)].get() : nullptr;
    }
    CPdfTextRecord* PdfText() override { return m_pDevice->PdfText(); }
    double DpiX() const override { return m_pDevice->DpiX(); }
    double DpiY() const override { return m_pDevice->DpiY(); }
    QSizeF SurfaceInches() const override {
        const QSizeF size = m_pDevice->SurfaceInches();
        return {std::max(0.0, size.width() - m_ptOffset.x()),
                std::max(0.0, size.height() - m_ptOffset.y())};
    }
    QRectF PaperInches() const override { return QRectF(-m_ptOffset, m_pDevice->SurfaceInches()); }

private:
    bool Keep(bool bOk) {
        if (!bOk)
            m_strError = m_pDevice->GetError();
        return bOk;
    }

    std::unique_ptr<CPageDevice> m_pOwned;
    CPageDevice* m_pDevice;
    QPointF m_ptOffset;
    std::vector<std::unique_ptr<COffsetDevice>> m_parts;
};

// The inner device's page with the drawing origin moved.
class COffsetEncoder : public CPageEncoder {
public:
    COffsetEncoder(std::unique_ptr<CPageEncoder> pEncoder, const QPointF& ptPixels)
        : m_pEncoder(std::move(pEncoder)), m_ptPixels(ptPixels) {}
    QPainter* Begin(QString* pError) override {
        QPainter* pPainter = m_pEncoder->Begin(pError);
        if (pPainter) {
            pPainter->resetTransform();
            pPainter->translate(m_ptPixels);
        }
        return pPainter;
    }
    bool End(QByteArray* pBytes, QString* pError) override {
        return m_pEncoder->End(pBytes, pError);
    }

private:
    std::unique_ptr<CPageEncoder> m_pEncoder;
    QPointF m_ptPixels;
};

std::unique_ptr<CPageEncoder> COffsetDevice::NewPageEncoder(int nPage) const {
    std::unique_ptr<CPageEncoder> pEncoder = m_pDevice->NewPageEncoder(nPage);
    if (!pEncoder)
        return nullptr;
    return std::make_unique<COffsetEncoder>(
        std::move(pEncoder), QPointF(m_ptOffset.x() * DpiX(), m_ptOffset.y() * DpiY()));
}

} // namespace

std::unique_ptr<CPageDevice> CreateOffsetDevice(std::unique_ptr<CPageDevice> pDevice,
                                                const QPointF& ptOffsetInches) {
    if (!pDevice || ptOffsetInches.isNull())
        return pDevice;
    return std::make_unique<COffsetDevice>(std::move(pDevice), ptOffsetInches);
}
