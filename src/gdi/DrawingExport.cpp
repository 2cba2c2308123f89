/*
 * Runs a caller's drawing function once against an in-memory image or SVG generator. Both routes
 * turn inches into whole pixels with Pixels, then go through Paint, which wraps the device in a
 * CPainterDC at the same resolution. The CDC passed to the function lives only for that call, so
 * it must not be kept.
 */
#include "gdi/DrawingExport.h"

#include "gdi/PainterDC.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

namespace {

void Paint(QPaintDevice* pDevice, const QSize& sizePixels, int nDpi,
           const CDrawingExport::DrawFn& fnDraw, bool bFill) {
    // Declared before the DC that draws through it, so it is destroyed after it; its destructor
    // ends painting before the caller uses the result.
    QPainter painter(pDevice);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    const QRectF rcDevice(QPointF(0, 0), QSizeF(sizePixels));
    // An image is filled as it is made; an SVG gets its paper as the first shape.
    if (bFill)
        painter.fillRect(rcDevice, Qt::white);
    CPainterDC dc(&painter, nDpi, nDpi, rcDevice);
    fnDraw(&dc);
}

} // namespace

QSize CDrawingExport::Pixels(const QSizeF& sizeInches, int nDpi) {
    auto side = [nDpi](double dInches) {
        // A side that rounds to nothing still gets one pixel: 0.001 inch at 96 dpi is 0.096, which
        // becomes 1.
        return int(std::clamp(std::lround(dInches * nDpi), 1L, long(INT32_MAX)));
    };
    return {side(sizeInches.width()), side(sizeInches.height())};
}

QImage CDrawingExport::ToImage(const QSizeF& sizeInches, int nDpi, const DrawFn& fnDraw) {
    if (sizeInches.isEmpty() || nDpi <= 0)
        return {};
    const QSize sizePixels = Pixels(sizeInches, nDpi);
    QImage image(sizePixels, QImage::Format_RGB32);
    if (image.isNull())
        return {};
    // An inch is 0.0254 m, so 96 dpi is stored as 3780 dots per metre.
    const int nDotsPerMeter = int(std::lround(nDpi / 0.0254));
    image.setDotsPerMeterX(nDotsPerMeter);
    image.setDotsPerMeterY(nDotsPerMeter);
    // A new QImage has uninitialised pixels, so this must come before painting.
    image.fill(Qt::white);
    Paint(&image, sizePixels, nDpi, fnDraw, false);
    return image;
}

QByteArray CDrawingExport::ToPng(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly))
        return {};
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return {};
    return bytes;
}

QByteArray CDrawingExport::ToSvg(const QSizeF& sizeInches, int nDpi, const QString& strTitle,
                                 const DrawFn& fnDraw) {
    if (sizeInches.isEmpty() || nDpi <= 0)
        return {};
    const QSize sizePixels = Pixels(sizeInches, nDpi);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    {
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(sizePixels);
        generator.setViewBox(QRect(QPoint(0, 0), sizePixels));
        // Qt derives the document's physical size from pixels and resolution: 192 pixels at 96 dpi
        // come out as 2 inches.
        generator.setResolution(nDpi);
        generator.setTitle(strTitle);
        Paint(&generator, sizePixels, nDpi, fnDraw, true);
    }
    return bytes;
}
