// A drawing made in memory at a size in inches, as an image and as an SVG document: what the
// window puts on the clipboard. Both start from white, as paper does.
#pragma once

#include "gdi/DC.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <functional>

class CDrawingExport {
public:
    using DrawFn = std::function<void(CDC* pDC)>;

    // The pixels sizeInches takes at nDpi, each side at least one.
    static QSize Pixels(const QSizeF& sizeInches, int nDpi);
    // A null image when it cannot be made (too large for memory, or an empty size).
    static QImage ToImage(const QSizeF& sizeInches, int nDpi, const DrawFn& fnDraw);
    // An empty array when the image cannot be encoded.
    static QByteArray ToPng(const QImage& image);
    // An SVG document whose width and height are sizeInches, drawn at nDpi; empty on failure.
    static QByteArray ToSvg(const QSizeF& sizeInches, int nDpi, const QString& strTitle,
                            const DrawFn& fnDraw);
};
