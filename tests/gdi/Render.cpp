/*
 * Helpers that turn drawing calls into pixels the tests can measure. A callback draws through a
 * CPainterDC onto a white image, and the scans then look for the pixels that a predicate accepts;
 * IsInk and IsNear are the usual material for such predicates.
 */
#include "Render.h"

#include <QPainter>
#include <QProcess>

QImage RenderImage(double dDpi, const QSize& sizePixels, const std::function<void(CDC&)>& fnDraw) {
    QImage image(sizePixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    // Both axes get the same resolution. MM_LOENGLISH units are hundredths of an inch with y
    // growing upwards, so at 100 dpi one unit is one pixel and points down the page have negative
    // y.
    CPainterDC dc(&painter, dDpi, dDpi, QRectF(QPointF(0, 0), QSizeF(sizePixels)));
    dc.SetMapMode(MM_LOENGLISH);
    fnDraw(dc);
    // The painter must let go of the image before it is returned.
    painter.end();
    return image;
}

QRect InkBox(const QImage& image, const std::function<bool(QRgb)>& fnMatch) {
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        // Reading a scan line as QRgb needs a format of 32 bits per pixel, such as the RGB32 that
        // RenderImage makes.
        const auto* pLine = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (fnMatch(pLine[x]))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

bool IsInk(QRgb rgb) {
    // qGray weighs the channels: pure red gives 87 and counts as ink, pure yellow gives 215 and
    // does not.
    return qGray(rgb) < 160;
}

bool IsNear(QRgb rgb, QRgb target, int nTolerance) {
    return std::abs(qRed(rgb) - qRed(target)) <= nTolerance &&
           std::abs(qGreen(rgb) - qGreen(target)) <= nTolerance &&
           std::abs(qBlue(rgb) - qBlue(target)) <= nTolerance;
}

int CountMatching(const QImage& image, const std::function<bool(QRgb)>& fnMatch) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* pLine = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            n += fnMatch(pLine[x]) ? 1 : 0;
    }
    return n;
}

LOGFONT MakeLogFont(int nHeight, const QString& strFace, BYTE nPitchAndFamily) {
    LOGFONT lf;
    lf.lfHeight = std::int16_t(nHeight);
    lf.lfWeight = 400;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfOutPrecision = 1;
    lf.lfClipPrecision = 2;
    lf.lfQuality = 1;
    lf.lfPitchAndFamily = nPitchAndFamily;
    lf.lfFaceName = strFace;
    return lf;
}

QString RunTool(const QString& strProgram, const QStringList& args) {
    QProcess process;
    process.start(strProgram, args);
    // This also fails when the program cannot be started, so a missing tool looks the same as a
    // timeout.
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}
