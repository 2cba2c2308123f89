// Texts whose face has no rule that could change them laid out without Qt's shaper: each
// character its face's own glyph, at the glyph's advance, one after the other. That is what
// the shaper gives for such a text, at a fraction of the cost (it loads every glyph's outline
// to learn its advance, above 64 pixels, for each text again). A card job of many people has a
// new text on every card.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QString>

namespace PlainShaping {

// The shaper's glyphs of str in font as one unwrapped left-to-right line, which is how
// QPainter::drawText places them, moved to put the baseline at y = 0, and their advance.
QList<QGlyphRun> ShapeLine(const QString& str, const QFont& font, double* pAdvance);

// The glyphs and the advance ShapeLine gives str in font; false, with nothing set, when the text or
// its face needs the shaper: a face with a default substitution or positioning that could apply (a
// ligature of the text's own glyphs, a kerning table), marks, joiners, controls or a character the
// face lacks, a stretched font or one with lines.
bool Layout(const QString& str, const QFont& font, QList<QGlyphRun>* pGlyphs, double* pAdvance);

// Off, every text goes to the shaper: for checking one against the other.
void SetEnabled(bool bEnabled);

} // namespace PlainShaping
