// LOGFONT to QFont: units, weight, style, face substitution and family fallback.
#pragma once

#include "wintypes/WinTypes.h"

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPainterPath>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <functional>

namespace FontMapper {

// Fonts are measured and drawn at this em size in pixels and scaled to their real size, so that
// a text has the same advance on every device (2048 is the IPA fonts' design grid).
constexpr int kReferencePixelSize = 2048;

// The family that a font known by strName (any of the names fontconfig has for it, Latin or
// Japanese) is listed as in this process's font database, which names families by the locale
// ("IPAMincho" is "IPA明朝" under ja_JP); empty when no installed font has that name.
QString InstalledFamily(const QString& strName);

// The family the face name resolves to: the substitution table for Windows faces first, then
// the face itself when fontconfig knows it, else a Japanese family chosen by lfPitchAndFamily.
QString ResolveFamily(const LOGFONT& lf);

// The faces that draw what strFamily, an IPA face, has no glyph for, in the order they are
// tried: Noto CJK (𠮷 and the rest of the CJK extensions, ∑) and Noto Color Emoji. Qt falls
// back to them in this order too, before any font that fontconfig offers.
QStringList FallbackFamilies(const QString& strFamily);

// The font at kReferencePixelSize: family, weight, style and the horizontal stretch that
// lfWidth asks for. Hinting and kerning are off.
QFont ReferenceFont(const LOGFONT& lf);

// Logical units per pixel of the reference font: lfHeight < 0 is the em height, lfHeight > 0
// the cell height (ascent + descent), 0 the default height of 13 units.
double ReferenceScale(const LOGFONT& lf);

// A font for a device with the given pixels per logical unit (vertical), rounded to whole pixels;
// for widgets. Drawing that must match MeasureText draws ReferenceFont scaled instead.
QFont MakeFont(const LOGFONT& lf, double dPixelsPerUnit);

// A piece of a text that one face draws, with its advance in reference-font pixels.
struct CTextRun {
    QString strText;
    // Without underline and strike-out when the whole text draws them (CTextLayout::bOwnLines).
    QFont font;
    double dAdvance = 0;
    // Colour bitmap glyphs (emoji), which no vector format holds as a font.
    bool bColor = false;
    // The glyphs, shaped once, with the baseline at y = 0 and the run starting at x = 0, in
    // the run's font; empty for colour glyphs.
    QList<QGlyphRun> glyphs;
    // Drawn from its text, not its glyphs: a font that draws its own lines.
    bool bFromText = false;
    // The outlines to thicken, placed as glyphs are, when lfWeight asks for a bold that the face
    // does not have; empty otherwise.
    QPainterPath pathBold;
};

// A text in the pieces that draw it and its whole advance, in reference-font pixels.
struct CTextLayout {
    QList<CTextRun> runs;
    double dAdvance = 0;
    // ReferenceFont, ReferenceScale and the font's ascent and descent in reference-font pixels,
    // which drawing needs with the runs.
    QFont font;
    double dScale = 1;
    double dAscent = 0;
    double dDescent = 0;
    // The lines under or through the text are drawn once across every run.
    bool bOwnLines = false;
};

// TextRuns(lf, str) and what drawing them needs. Texts are shaped once and kept: a sheet draws
// the same texts in the same fonts on every card.
CTextLayout LayoutText(const LOGFONT& lf, const QString& str);

// str in the pieces that ReferenceFont(lf) and the fallback faces draw, cut at grapheme
// clusters: a cluster goes to the first face that has all of it, to the colour face first
// when it asks for emoji presentation (U+FE0F), and to ReferenceFont(lf), whose own fallback
// then looks further, when no face has it. One run when ReferenceFont(lf) draws everything.
QList<CTextRun> TextRuns(const LOGFONT& lf, const QString& str);

// Size of a one-line text in logical units (width: advance; height: ascent + descent),
// independent of the device.
QSizeF MeasureText(const LOGFONT& lf, const QString& str);

// MeasureText on the calling thread asks fnMeasure instead, for a thread that leaves fonts to
// another: Qt's fonts belong to the thread that made them. An empty function ends that.
void SetThreadMeasurer(std::function<QSizeF(const LOGFONT&, const QString&)> fnMeasure);

// How many times this process has shaped a text, on any thread: a text drawn on many cards and
// measured as well is shaped once on each thread that draws it.
qint64 ShapedTextCount();

// Ascent of the font in logical units.
double Ascent(const LOGFONT& lf);

} // namespace FontMapper
