/*
 * Builds a QIcon from SVG resource data through an icon engine that keeps the bytes and a renderer
 * parsed from them. Normal drawing goes straight to the renderer at the requested size. The
 * disabled look needs pixels, so it is rendered to a pixmap first and recoloured from a mask.
 */
#include "platform/Icon.h"

#include "res/Resource.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <memory>

namespace {

// Draws the SVG at whatever size the icon is asked for, without the image format plugins.
class CSvgIconEngine : public QIconEngine {
public:
    explicit CSvgIconEngine(const QByteArray& svg) : m_svg(svg), m_renderer(svg) {}

    void paint(QPainter* pPainter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        if (mode != QIcon::Disabled) {
            m_renderer.render(pPainter, rect);
            return;
        }
        // Rendered in device pixels to stay sharp: at a ratio of 2, a 16x16 rect gets a 32x32
        // pixmap.
        pPainter->drawPixmap(rect, Disabled(rect.size() * pPainter->device()->devicePixelRatioF()));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        if (mode == QIcon::Disabled)
            return Disabled(size);
        return Render(size);
    }

    // QSvgRenderer cannot be copied, so the clone parses the kept bytes again.
    QIconEngine* clone() const override { return new CSvgIconEngine(m_svg); }
    bool IsValid() const { return m_renderer.isValid(); }

private:
    QPixmap Render(const QSize& size) {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        m_renderer.render(&painter, QRectF(QPointF(0, 0), size));
        return pixmap;
    }

    // Grey with a white relief, as disabled buttons of the era look.
    QPixmap Disabled(const QSize& size) {
        const QImage image = Render(size).toImage().convertToFormat(QImage::Format_ARGB32);
        QImage mask(image.size(), QImage::Format_ARGB32);
        mask.fill(Qt::transparent);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb rgb = image.pixel(x, y);
                // Only dark, fairly opaque pixels form the shape: opaque blue has grey 39 and
                // stays, opaque yellow has 215 and drops out.
                if (qAlpha(rgb) > 96 && qGray(rgb) < 160)
                    mask.setPixel(x, y, 0xFF000000);
            }
        }
        QPixmap out(size);
        out.fill(Qt::transparent);
        QPainter painter(&out);
        auto tinted = [&](const QColor& color) {
            QImage img = mask;
            QPainter p(&img);
            // SourceIn keeps the mask's alpha and replaces its colour, so only the shape is
            // tinted.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(img.rect(), color);
            return img;
        };
        // The white copy goes first, one pixel down and right, so that the grey one covers all but
        // its edge.
        painter.drawImage(QPoint(1, 1), tinted(Qt::white));
        painter.drawImage(QPoint(0, 0), tinted(QColor(128, 128, 128)));
        return out;
    }

    QByteArray m_svg;
    QSvgRenderer m_renderer;
};

} // namespace

QIcon LoadResIcon(const QString& strName) {
    const QByteArray svg = LoadResData(QStringLiteral("icons/") + strName);
    if (svg.isEmpty())
        return {};
    auto pEngine = std::make_unique<CSvgIconEngine>(svg);
    if (!pEngine->IsValid())
        return {};
    // The QIcon takes ownership of the engine; until here the unique_ptr frees it on the failing
    // path.
    return QIcon(pEngine.release());
}
