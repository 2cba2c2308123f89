/*
 * Turns a file's bytes into a shared picture, refusing data that is cut short, too large or that
 * reaches outside itself. Decode tells the type by signature and takes one of two paths. An SVG
 * has to pass CheckSvg before the renderer parses it, and is then recorded as painting calls. A
 * PNG or JPEG is walked to its end marker and measured from its header before its pixels are
 * decoded. The result is handed out as const; after that only the scaled copy changes, under its
 * mutex.
 */
#include "gdi/Picture.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>

namespace {

const QByteArray kPngSignature = QByteArrayLiteral("\x89PNG\r\n\x1a\n");

// The caller makes sure that four bytes are there from nAt on. They are read as unsigned, as a
// signed byte of 0x80 or more would spread its sign over the higher bits.
quint32 BigEndian32(const QByteArray& bytes, qsizetype nAt) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData() + nAt);
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

// Every chunk whole, up to IEND: a decoder may hand back a picture cut short without a word.
bool IsWholePng(const QByteArray& bytes) {
    qsizetype nAt = kPngSignature.size();
    while (nAt + 12 <= bytes.size()) {
        const qint64 nLength = BigEndian32(bytes, nAt);
        const QByteArray type = bytes.mid(nAt + 4, 4);
        // A chunk is 4 bytes of length, 4 of type, the data and 4 of checksum: an IHDR with 13
        // bytes of data at 8 puts the next chunk at 8 + 12 + 13 = 33.
        nAt += 12 + nLength;
        if (nAt > bytes.size())
            return false;
        if (type == "IEND")
            return true;
    }
    return false;
}

// The segments before the first scan, then the end marker after it. An Exif thumbnail holds
// an end marker of its own, so a plain search could take a cut file for whole.
bool IsWholeJpeg(const QByteArray& bytes) {
    qsizetype nAt = 2;
    while (nAt + 4 <= bytes.size()) {
        if (uchar(bytes[nAt]) != 0xFF)
            return false;
        const uchar marker = uchar(bytes[nAt + 1]);
        // Extra 0xFF bytes may fill the space before a marker, so this one is skipped alone.
        if (marker == 0xFF) {
            ++nAt;
            continue;
        }
        const qsizetype nLength = (uchar(bytes[nAt + 2]) << 8) | uchar(bytes[nAt + 3]);
        // The length counts its own two bytes but not the marker's: a segment at 2 with length 16
        // ends at 2 + 2 + 16 = 20.
        nAt += 2 + nLength;
        if (marker == 0xDA)
            return nAt <= bytes.size() && bytes.indexOf("\xFF\xD9", nAt) >= 0;
    }
    return false;
}

bool IsLocalReference(QStringView str) {
    const QStringView s = str.trimmed();
    return s.isEmpty() || s.startsWith(QLatin1Char('#')) ||
           s.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
}

// Whether every url(...) in a style's text points inside the document.
bool StyleStaysInside(const QString& strStyle) {
    if (strStyle.contains(QLatin1String("@import"), Qt::CaseInsensitive))
        return false;
    qsizetype nAt = 0;
    while ((nAt = strStyle.indexOf(QLatin1String("url("), nAt, Qt::CaseInsensitive)) >= 0) {
        nAt += 4;
        const qsizetype nEnd = strStyle.indexOf(QLatin1Char(')'), nAt);
        // Without a closing bracket the target runs to the end of the text, so an unfinished url(
        // is checked too.
        QStringView target = QStringView(strStyle).mid(nAt, nEnd < 0 ? -1 : nEnd - nAt).trimmed();
        if (target.startsWith(QLatin1Char('"')) || target.startsWith(QLatin1Char('\'')))
            target = target.mid(1);
        if (!IsLocalReference(target))
            return false;
    }
    return true;
}

// An SVG draws from itself alone: no link to another file, no script, no entity. Anything
// else is refused before the renderer sees the file, so nothing outside is ever opened.
CPicture::EError CheckSvg(const QByteArray& bytes) {
    QXmlStreamReader xml(bytes);
    bool bRoot = true;
    bool bStyle = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            if (!xml.entityDeclarations().isEmpty() || xml.text().contains(QLatin1String("ENTITY")))
                return CPicture::EError::OutsideReference;
            break;
        // The <?xml ...?> declaration is reported as StartDocument and does not land here; a
        // stylesheet instruction does.
        case QXmlStreamReader::ProcessingInstruction:
            return CPicture::EError::OutsideReference;
        case QXmlStreamReader::EntityReference:
            return CPicture::EError::OutsideReference;
        case QXmlStreamReader::StartElement: {
            if (bRoot && xml.name() != QLatin1String("svg"))
                return CPicture::EError::NotAPicture;
            bRoot = false;
            if (xml.name().compare(QLatin1String("script"), Qt::CaseInsensitive) == 0)
                return CPicture::EError::OutsideReference;
            bStyle = xml.name() == QLatin1String("style");
            for (const QXmlStreamAttribute& attr : xml.attributes()) {
                // The name comes without its prefix, so xlink:href is met as href.
                const QStringView name = attr.name();
                if (name.startsWith(QLatin1String("on"), Qt::CaseInsensitive))
                    return CPicture::EError::OutsideReference;
                if (name == QLatin1String("href") && !IsLocalReference(attr.value()))
                    return CPicture::EError::OutsideReference;
                // Not just the style attribute: fill, filter, mask and others can hold a url(...)
                // as well.
                if (!StyleStaysInside(attr.value().toString()))
                    return CPicture::EError::OutsideReference;
            }
            break;
        }
        case QXmlStreamReader::EndElement:
            bStyle = false;
            break;
        case QXmlStreamReader::Characters:
            if (bStyle && !StyleStaysInside(xml.text().toString()))
                return CPicture::EError::OutsideReference;
            break;
        default:
            break;
        }
    }
    // Malformed XML ends the loop with an error set. bRoot is still true when no element was met
    // at all.
    if (xml.hasError() || bRoot)
        return CPicture::EError::NotAPicture;
    return CPicture::EError::None;
}

} // namespace

// Only the last size asked for is kept, so two sizes in turn scale anew each time. The ratio is
// ignored to get exactly the size asked for; otherwise the comparison would miss on the next call.
// The lock covers the returned copy too, as several threads may share the picture.
QImage CPicture::ScaledTo(const QSize& size) const {
    const std::lock_guard<std::mutex> lock(m_mutexScaled);
    if (m_imageScaled.size() != size)
        m_imageScaled = m_image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return m_imageScaled;
}

QString CPicture::TypeOf(const QByteArray& bytes) {
    if (bytes.startsWith(kPngSignature))
        return QStringLiteral("png");
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("jpg");
    // XML text whose first element is svg; CheckSvg tells for sure.
    QByteArray head = bytes.left(4096);
    // A UTF-8 byte order mark would hide the opening tag from the startsWith tests below.
    if (head.startsWith("\xEF\xBB\xBF"))
        head.remove(0, 3);
    head = head.trimmed();
    if ((head.startsWith("<?xml") || head.startsWith("<svg") || head.startsWith("<!")) &&
        head.contains("<svg"))
        return QStringLiteral("svg");
    return {};
}

CPicture::EError CPicture::Decode(const QByteArray& bytes, const QString& strType,
                                  std::shared_ptr<const CPicture>* pOut) {
    const QString strFound = TypeOf(bytes);
    if (strFound.isEmpty() || (!strType.isEmpty() && strType != strFound))
        return EError::NotAPicture;
    auto pPicture = std::make_shared<CPicture>();
    // Taken from the bytes as given, before any decoding, so equal files have equal hashes.
    pPicture->m_strHash =
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    if (strFound == QLatin1String("svg")) {
        if (const EError eError = CheckSvg(bytes); eError != EError::None)
            return eError;
        QSvgRenderer renderer(bytes);
        if (!renderer.isValid())
            return EError::NotAPicture;
        QSizeF size = renderer.viewBoxF().size();
        // With no usable view box the document's own size stands in; an SVG with neither has no
        // ratio to draw by.
        if (size.isEmpty())
            size = renderer.defaultSize();
        if (size.isEmpty())
            return EError::NotAPicture;
        // Recorded once as painting calls, which any thread can play on any device as vectors.
        QPainter painter(&pPicture->m_drawing);
        renderer.render(&painter, QRectF(QPointF(0, 0), size));
        // The recording has to be finished before the picture is handed out.
        painter.end();
        pPicture->m_bVector = true;
        pPicture->m_sizeNatural = size;
        *pOut = std::move(pPicture);
        return EError::None;
    }
    const bool bPng = strFound == QLatin1String("png");
    if (bPng ? !IsWholePng(bytes) : !IsWholeJpeg(bytes))
        return EError::Truncated;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, bPng ? "png" : "jpeg");
    // The size comes from the header: nothing is decoded past the limit.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return EError::NotAPicture;
    // Multiplied in 64 bits, as two large sides overflow an int. 5000 × 5000 is exactly the limit
    // and passes; 5001 × 5000 does not.
    if (qint64(size.width()) * size.height() > kMaxPicturePixels)
        return EError::TooManyPixels;
    reader.setAutoTransform(true);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return EError::NotAPicture;
    pPicture->m_image = std::move(image);
    pPicture->m_bLossless = bPng;
    // Taken from the decoded image, not from the header's size: an Exif quarter turn makes 4000 ×
    // 3000 into 3000 × 4000.
    pPicture->m_sizeNatural = pPicture->m_image.size();
    *pOut = std::move(pPicture);
    return EError::None;
}
