// Drawing through CPainterDC into an image, finding what was drawn, and reading an output
// back with a tool.
#pragma once

#include "gdi/PainterDC.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>

// A white image of the given size at nDpi, drawn on through a CPainterDC in MM_LOENGLISH with
// the painter set up as the window and the file devices set it up.
QImage RenderImage(double dDpi, const QSize& sizePixels, const std::function<void(CDC&)>& fnDraw);

// Bounding box of the pixels that match; an empty rect when none does.
QRect InkBox(const QImage& image, const std::function<bool(QRgb)>& fnMatch);
// Pixels that are clearly not white.
bool IsInk(QRgb rgb);
// Pixels that are mostly the given colour (within a tolerance per channel).
bool IsNear(QRgb rgb, QRgb target, int nTolerance = 60);
int CountMatching(const QImage& image, const std::function<bool(QRgb)>& fnMatch);

// A LOGFONT with the given height and face, the rest as stored profiles have it.
LOGFONT MakeLogFont(int nHeight, const QString& strFace, BYTE nPitchAndFamily = FIXED_PITCH);

// A program's standard output (pdftotext, pdffonts …), empty when it does not finish in a
// minute.
QString RunTool(const QString& strProgram, const QStringList& args);
