// Which installed fonts have a glyph for a character.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace GlyphCoverage {

// Code points that are shown without a glyph of their own: controls, joiners, variation
// selectors and the other default-ignorable ones.
bool NeedsNoGlyph(char32_t c);

// Whether the family's own font, without any fallback, has a glyph for the code point. False
// when the family is not installed.
bool FaceHasGlyph(const QString& strFamily, char32_t c);

// FaceHasGlyph for every code point of str that needs a glyph.
bool FaceDraws(const QString& strFamily, QStringView str);

// Whether the family's glyphs are colour images (CBDT, sbix, COLR), which a PDF cannot hold as
// a font.
bool IsColorFace(const QString& strFamily);

// Whether every character of str prints as a glyph: from a mapped face, its fallback faces or
// any installed font that Qt's own fallback finds.
bool CanPrint(QStringView str);

// The grapheme clusters of str that CanPrint refuses, each once, in order.
QStringList UnprintableClusters(const QString& str);

// The code points of str as "U+20BB7", separated by blanks.
QString CodePointNames(QStringView str);

} // namespace GlyphCoverage
