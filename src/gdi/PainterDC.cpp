#include "gdi/PainterDC.h"

#include "gdi/FontMapper.h"
#include "gdi/PageDevice.h"
#include "gdi/PdfText.h"
#include "gdi/Picture.h"

#include <QFontMetricsF>
#include <QImage>
#include <QList>
#include <QPaintEngine>
#include <QPainterPath>
#include <QTransform>
#include <cmath>

namespace {

// Pen patterns in 96ths of an inch, as the styles look on a 96 dpi screen; scaling them by the
// device resolution keeps the look on a printer.
QList<qreal> PatternInches96(int nStyle) {
    switch (nStyle) {
    case PS_DASH:
        return {18, 6};
    case PS_DOT:
        return {3, 3};
    case PS_DASHDOT:
        return {9, 6, 3, 6};
    case PS_DASHDOTDOT:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

// Widest pen drawn, in device pixels: QPen takes no more, and it covers a page at 1200 dpi.
constexpr double kMaxPenPixels = 32000;

QColor ToQColor(COLORREF color) {
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

// Liang-Barsky: cuts the segment p1 + t (p2 - p1), 0 <= t <= 1, to the rectangle. False when
// nothing of it is inside.
bool ClipSegment(const QPointF& p1, const QPointF& p2, const QRectF& rc, double* pT0, double* pT1) {
    const double dx = p2.x() - p1.x();
    const double dy = p2.y() - p1.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {p1.x() - rc.left(), rc.right() - p1.x(), p1.y() - rc.top(),
                         rc.bottom() - p1.y()};
    double t0 = 0;
    double t1 = 1;
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    *pT0 = t0;
    *pT1 = t1;
    return true;
}

// Colour glyphs as a picture of themselves, for a device that cannot hold them as a font.
void DrawAsImage(QPainter* pPainter, const QFont& font, const QPointF& ptBaseline,
                 const FontMapper::CTextRun& run, const QColor& color) {
    // The run's own cell, with room for glyphs that reach past it (its ink box is not reliable
    // for bitmap glyphs).
    const QFontMetricsF fm(font);
    const double dMargin = font.pixelSize() / 8.0;
    const QRectF rcRun = QRectF(ptBaseline.x(), ptBaseline.y() - fm.ascent(), run.dAdvance,
                                fm.ascent() + fm.descent())
                             .adjusted(-dMargin, -dMargin, dMargin, dMargin);
    // At the device's resolution, but no finer than twice the emoji bitmaps' own 136 pixels.
    const QTransform transform = pPainter->combinedTransform();
    const double dDevice = std::sqrt(std::abs(transform.determinant()));
    const double dPixels = std::min(dDevice, 272.0 / font.pixelSize());
    const QSize size(int(std::ceil(rcRun.width() * dPixels)),
                     int(std::ceil(rcRun.height() * dPixels)));
    if (size.isEmpty() || !std::isfinite(dPixels))
        return;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.scale(dPixels, dPixels);
    painter.translate(-rcRun.topLeft());
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(ptBaseline, run.strText);
    painter.end();
    // JPEG, which a PDF would use otherwise, blurs the outlines.
    const QPainter::RenderHints hintsImage =
        QPainter::LosslessImageRendering | QPainter::SmoothPixmapTransform;
    const QPainter::RenderHints hintsOld = pPainter->renderHints();
    pPainter->setRenderHints(hintsImage);
    pPainter->drawImage(rcRun, image);
    pPainter->setRenderHints(hintsImage & ~hintsOld, false);
}

} // namespace

CPainterDC::CPainterDC(QPainter* pPainter, double dDpiX, double dDpiY, const QRectF& rcDevice)
    : m_pPainter(pPainter), m_dDpiX(dDpiX), m_dDpiY(dDpiY), m_rcDevice(rcDevice) {
    if (m_pPainter && m_pPainter->isActive())
        m_pPainter->setClipRect(m_rcDevice, Qt::IntersectClip);
}

CPainterDC::CPainterDC(CPageDevice* pDevice) : m_pDevice(pDevice) {
    if (!m_pDevice)
        return;
    m_dDpiX = m_pDevice->DpiX();
    m_dDpiY = m_pDevice->DpiY();
    const QSizeF sizeInches = m_pDevice->SurfaceInches();
    m_rcDevice = QRectF(0, 0, sizeInches.width() * m_dDpiX, sizeInches.height() * m_dDpiY);
}

QPointF CPainterDC::ToDevice(double x, double y) const {
    const CPoint org = GetWindowOrg();
    const double dx = (x - org.x) * PixelsPerUnitX();
    const double dy = (y - org.y) * PixelsPerUnitY();
    return {dx, GetMapMode() == MM_LOENGLISH ? -dy : dy};
}

CRect CPainterDC::GetClipBox() const {
    const CPoint org = GetWindowOrg();
    const double dLeft = org.x + m_rcDevice.left() / PixelsPerUnitX();
    const double dRight = org.x + m_rcDevice.right() / PixelsPerUnitX();
    if (GetMapMode() == MM_LOENGLISH) {
        return {int(std::floor(dLeft)), int(std::ceil(org.y - m_rcDevice.top() / PixelsPerUnitY())),
                int(std::ceil(dRight)),
                int(std::floor(org.y - m_rcDevice.bottom() / PixelsPerUnitY()))};
    }
    return {int(std::floor(dLeft)), int(std::floor(org.y + m_rcDevice.top())),
            int(std::ceil(dRight)), int(std::ceil(org.y + m_rcDevice.bottom()))};
}

bool CPainterDC::StartPage(int nPage) {
    if (!m_pDevice)
        return CDC::StartPage(nPage);
    m_pPainter = m_pDevice->BeginPage(nPage);
    return m_pPainter != nullptr;
}

bool CPainterDC::EndPage(int nPage) {
    if (!m_pDevice)
        return CDC::EndPage(nPage);
    m_pPainter = nullptr;
    return m_pDevice->EndPage(nPage);
}

void CPainterDC::OnLine(int x1, int y1, int x2, int y2) {
    if (!m_pPainter || !m_pPainter->isActive())
        return;
    const CPen* pPen = GetCurrentPen();
    // A logical point stands for its pixel, so lines run through pixel centres.
    const QPointF ptCentre(0.5, 0.5);
    const QPointF p1 = ToDevice(x1, y1) + ptCentre;
    const QPointF p2 = ToDevice(x2, y2) + ptCentre;
    if (p1 == p2)
        return;

    const bool bCosmetic = pPen->GetWidth() == 0;
    const double dWidth =
        bCosmetic ? 1.0
                  : std::min(std::abs(double(pPen->GetWidth())) * PixelsPerUnitX(), kMaxPenPixels);
    // Clip first: QPainter cannot take the coordinates of a far-away logical point. Hairlines
    // are cut within half a pixel of the device, where Qt's own cut would shift their dashes.
    const double dMargin = bCosmetic ? 0.5 : dWidth / 2 + 2;
    double t0 = 0;
    double t1 = 1;
    if (!ClipSegment(p1, p2, m_rcDevice.adjusted(-dMargin, -dMargin, dMargin, dMargin), &t0, &t1))
        return;
    const QPointF d = p2 - p1;
    const QPointF q1 = p1 + t0 * d;
    const QPointF q2 = p1 + t1 * d;

    QPen pen(ToQColor(pPen->GetColor()));
    pen.setWidthF(dWidth);
    pen.setCosmetic(bCosmetic);
    const QList<qreal> pattern96 = PatternInches96(pPen->GetStyle());
    if (pattern96.isEmpty()) {
        pen.setCapStyle(dWidth > 1.5 ? Qt::RoundCap : Qt::FlatCap);
        pen.setJoinStyle(Qt::RoundJoin);
    } else {
        // Qt measures dashes in pen widths; ours are physical lengths.
        const double dUnit = m_dDpiX / 96.0 / dWidth;
        QList<qreal> pattern;
        double dPeriod = 0;
        for (const qreal v : pattern96) {
            pattern.append(v * dUnit);
            dPeriod += v * dUnit;
        }
        pen.setCapStyle(Qt::FlatCap);
        pen.setDashPattern(pattern);
        // The clipped start keeps the phase of the whole line.
        const double dSkipped = t0 * std::hypot(d.x(), d.y()) / dWidth;
        pen.setDashOffset(std::fmod(dSkipped, dPeriod));
        if (GetBkMode() == OPAQUE) {
            // Gaps of a styled pen show the background colour in opaque mode.
            QPen penGap(ToQColor(GetBkColor()));
            penGap.setWidthF(dWidth);
            penGap.setCosmetic(bCosmetic);
            penGap.setCapStyle(Qt::FlatCap);
            m_pPainter->setPen(penGap);
            m_pPainter->drawLine(q1, q2);
        }
    }
    m_pPainter->setPen(pen);
    m_pPainter->drawLine(q1, q2);
}

void CPainterDC::OnPicture(const CRect& rcBox, const CRect& rcClip,
                           const std::shared_ptr<const CPicture>& pPicture) {
    if (!m_pPainter || !m_pPainter->isActive())
        return;
    const QRectF rcTarget =
        QRectF(ToDevice(rcBox.left, rcBox.top), ToDevice(rcBox.right, rcBox.bottom)).normalized();
    const QRectF rcShown =
        QRectF(ToDevice(rcClip.left, rcClip.top), ToDevice(rcClip.right, rcClip.bottom))
            .normalized()
            .intersected(rcTarget)
            .intersected(m_rcDevice);
    if (rcTarget.isEmpty() || rcShown.isEmpty())
        return;
    m_pPainter->save();
    m_pPainter->setClipRect(rcShown, Qt::IntersectClip);
    m_pPainter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    m_pPainter->setRenderHint(QPainter::Antialiasing, true);
    if (pPicture->IsVector()) {
        const QSizeF size = pPicture->GetNaturalSize();
        m_pPainter->translate(rcTarget.topLeft());
        m_pPainter->scale(rcTarget.width() / size.width(), rcTarget.height() / size.height());
        m_pPainter->drawPicture(QPointF(0, 0), pPicture->GetDrawing());
    } else {
        // The job's one image object: a PDF keeps it once, by its cache key, at its own size.
        m_pPainter->setRenderHint(QPainter::LosslessImageRendering, pPicture->IsLossless());
        const QImage& image = pPicture->GetImage();
        // Pixels (a window, a PNG) need no more than they show; a large photograph is scaled
        // down once instead of on every paint. Vector devices get the whole bitmap.
        const QSize sizePixels =
            m_pPainter->combinedTransform().mapRect(rcTarget).size().toSize().expandedTo({1, 1});
        if (m_pPainter->paintEngine()->type() == QPaintEngine::Raster &&
            image.width() > 2 * sizePixels.width() && image.height() > 2 * sizePixels.height())
            m_pPainter->drawImage(rcTarget, pPicture->ScaledTo(sizePixels));
        else
            m_pPainter->drawImage(rcTarget, image);
    }
    m_pPainter->restore();
}

void CPainterDC::OnModules(int x, int y, int nSize, const CModuleGrid& grid) {
    if (!m_pPainter || !m_pPainter->isActive())
        return;
    const QPointF p0 = ToDevice(x, y);
    const QPointF p1 = ToDevice(
        double(x) + nSize, GetMapMode() == MM_LOENGLISH ? double(y) - nSize : double(y) + nSize);
    const QRectF rcBox = QRectF(p0, p1).normalized();
    if (!rcBox.intersects(m_rcDevice))
        return;
    const int n = grid.nModules;
    double dModule = std::min(rcBox.width(), rcBox.height()) / n;
    QPointF ptGrid = rcBox.topLeft();
    // On pixels every module takes the same whole number of them; what is left widens the quiet
    // zone around the centred grid. Vector output keeps the exact size.
    const bool bPixels = m_pPainter->paintEngine()->type() == QPaintEngine::Raster;
    if (bPixels && dModule >= 1) {
        dModule = std::floor(dModule);
        ptGrid = QPointF(std::round(rcBox.left() + (rcBox.width() - dModule * n) / 2),
                         std::round(rcBox.top() + (rcBox.height() - dModule * n) / 2));
    }
    const QPainter::RenderHints hintsOld = m_pPainter->renderHints();
    m_pPainter->setRenderHint(QPainter::Antialiasing, false);
    m_pPainter->fillRect(rcBox, Qt::white);
    if (m_pPainter->paintEngine()->type() == QPaintEngine::SVG) {
        // Vector squares: one path of the rows' dark runs, which leaves no seam between them.
        QPainterPath path;
        path.setFillRule(Qt::WindingFill);
        for (int r = 0; r < n; ++r) {
            for (int c = 0; c < n;) {
                if (!grid.IsDark(r, c)) {
                    ++c;
                    continue;
                }
                int nEnd = c;
                while (nEnd < n && grid.IsDark(r, nEnd))
                    ++nEnd;
                path.addRect(QRectF(ptGrid.x() + c * dModule, ptGrid.y() + r * dModule,
                                    (nEnd - c) * dModule, dModule));
                c = nEnd;
            }
        }
        m_pPainter->fillPath(path, Qt::black);
    } else {
        // A picture of the modules, scaled without smoothing: exact squares, and a PDF holds
        // each code once however many cards show it. On pixels it has the device's own; in a
        // PDF four a module, as PDF readers smooth a picture enlarged less than four times.
        const int nPixels = bPixels ? std::max(int(dModule), 1) : 4;
        m_pPainter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        m_pPainter->setRenderHint(QPainter::LosslessImageRendering, true);
        m_pPainter->drawImage(QRectF(ptGrid, QSizeF(dModule * n, dModule * n)),
                              ModuleImage(grid, nPixels));
    }
    m_pPainter->setRenderHints(hintsOld);
    m_pPainter->setRenderHints(~hintsOld, false);
}

const QImage& CPainterDC::ModuleImage(const CModuleGrid& grid, int nPixels) {
    const QByteArray key =
        QByteArray::number(grid.nModules) + ':' + QByteArray::number(nPixels) + ':' +
        QByteArray(reinterpret_cast<const char*>(grid.cells.data()), qsizetype(grid.cells.size()));
    auto it = m_moduleImages.constFind(key);
    if (it != m_moduleImages.constEnd())
        return *it;
    if (m_moduleImages.size() >= 64)
        m_moduleImages.clear();
    const int n = grid.nModules;
    QImage image(n * nPixels, n * nPixels, QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y) {
        uchar* pLine = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            pLine[x] = grid.IsDark(y / nPixels, x / nPixels) ? 0 : 255;
    }
    return *m_moduleImages.insert(key, image);
}

void CPainterDC::OnTextOut(int x, int y, const QString& str) {
    if (!m_pPainter || !m_pPainter->isActive() || str.isEmpty())
        return;
    const LOGFONT lf = CurrentLogFont();
    const FontMapper::CTextLayout layout = FontMapper::LayoutText(lf, str);
    const QFont& font = layout.font;
    const double dScale = layout.dScale;
    const QRectF rcCell(0, 0, layout.dAdvance, layout.dAscent + layout.dDescent);

    // Reference-font pixels to device pixels: positive scales only, so text is never mirrored;
    // the escapement turns counter-clockwise as seen on the page.
    const QPointF pt = ToDevice(x, y);
    QTransform transform;
    transform.translate(pt.x(), pt.y());
    transform.scale(PixelsPerUnitX(), PixelsPerUnitY());
    if (lf.lfEscapement != 0)
        transform.rotate(-lf.lfEscapement / 10.0);
    transform.scale(dScale, dScale);

    const QRectF rcDevice = transform.mapRect(rcCell);
    if (!std::isfinite(rcDevice.left()) || !std::isfinite(rcDevice.right()) ||
        !rcDevice.intersects(m_rcDevice))
        return;

    // Put back by hand, not by save and restore: a restore writes the painter's whole state to
    // a PDF again, for every text.
    const QTransform transformOld = m_pPainter->worldTransform();
    const QPen penOld = m_pPainter->pen();
    const QFont fontOld = m_pPainter->font();
    bool bFontSet = false;
    m_pPainter->setWorldTransform(transform * transformOld);
    if (GetBkMode() == OPAQUE)
        m_pPainter->fillRect(rcCell, ToQColor(GetBkColor()));
    const QColor color = ToQColor(GetTextColor());
    m_pPainter->setPen(color);
    // A PDF (and the printer, which prints one) cannot hold colour glyphs as a font, and an
    // SVG viewer would draw them in the text colour or not at all.
    const QPaintEngine::Type eEngine = m_pPainter->paintEngine()->type();
    const bool bColorAsImage = eEngine == QPaintEngine::Pdf || eEngine == QPaintEngine::SVG;
    // Shaped glyphs draw as they would from the text on these engines only: an SVG would get
    // outlines in place of text, a print preview's recording keeps the text itself.
    const bool bGlyphRuns = eEngine == QPaintEngine::Raster || eEngine == QPaintEngine::Pdf;
    const int nWeight = lf.lfWeight > 0 ? lf.lfWeight : 400;
    CPdfTextRecord* pPdfText =
        eEngine == QPaintEngine::Pdf && m_pDevice ? m_pDevice->PdfText() : nullptr;
    double dX = 0;
    for (const FontMapper::CTextRun& run : layout.runs) {
        const QPointF ptBaseline(dX, layout.dAscent);
        if (pPdfText) {
            for (const QGlyphRun& glyphRun : run.glyphs)
                pPdfText->AddGlyphRun(glyphRun, run.strText);
        }
        if (bGlyphRuns && !run.glyphs.isEmpty() && !run.bFromText) {
            // Shaped once for every card that shows the text.
            for (const QGlyphRun& glyphRun : run.glyphs)
                m_pPainter->drawGlyphRun(ptBaseline, glyphRun);
        } else if (run.bColor && bColorAsImage) {
            DrawAsImage(m_pPainter, run.font, ptBaseline, run, color);
            if (pPdfText) {
                // The picture's text, in glyphs that show nothing.
                const QGlyphRun carrier = pPdfText->TextCarrier(run.strText, font.pixelSize());
                if (!carrier.glyphIndexes().isEmpty()) {
                    m_pPainter->setPen(Qt::transparent);
                    m_pPainter->drawGlyphRun(ptBaseline, carrier);
                    m_pPainter->setPen(color);
                }
            }
        } else {
            m_pPainter->setFont(run.font);
            bFontSet = true;
            m_pPainter->drawText(ptBaseline, run.strText);
        }
        if (!run.pathBold.isEmpty()) {
            QPainterPath path = run.pathBold.translated(ptBaseline);
            const double dStroke = font.pixelSize() * (nWeight - 400) / 300.0 / 28.0;
            // Thickened towards the right only, as GDI does: the ink keeps its left edge.
            path.translate(dStroke / 2, 0);
            m_pPainter->strokePath(
                path, QPen(color, dStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        }
        dX += run.dAdvance;
    }
    if (layout.bOwnLines) {
        const QFontMetricsF fm(font);
        QPen pen(color, fm.lineWidth());
        pen.setCapStyle(Qt::FlatCap);
        m_pPainter->setPen(pen);
        if (font.underline()) {
            const double dY = fm.ascent() + fm.underlinePos();
            m_pPainter->drawLine(QPointF(0, dY), QPointF(layout.dAdvance, dY));
        }
        if (font.strikeOut()) {
            const double dY = fm.ascent() - fm.strikeOutPos();
            m_pPainter->drawLine(QPointF(0, dY), QPointF(layout.dAdvance, dY));
        }
    }
    m_pPainter->setWorldTransform(transformOld);
    m_pPainter->setPen(penOld);
    if (bFontSet)
        m_pPainter->setFont(fontOld);
}
