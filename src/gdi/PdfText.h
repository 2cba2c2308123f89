// The text behind the glyphs drawn into a PDF, and the repair of the fonts that Qt's PDF engine
// writes. The engine builds a font's ToUnicode map by asking which code point of the BMP maps
// to each glyph, first one found: 山 then reads as the Kangxi radical ⼭ (U+2F2D) that Noto
// maps to the same glyph, a space as a tab, and 𠮷 or an emoji as nothing. It also names the
// fonts without the subset tag. The map is written again from the texts that were drawn.
#pragma once

#include <QByteArray>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPair>
#include <QRawFont>
#include <QString>

class CPdfTextRecord {
public:
    // Notes the glyphs of glyphRun, which draw strText, in the order the engine gets them.
    void AddGlyphRun(const QGlyphRun& glyphRun, const QString& strText);

    // Glyphs that stand for strText in the PDF's text where it is drawn as a picture (colour
    // emoji): one glyph at the origin, of a face that draws nothing else, at the pixel size
    // given. Drawn with a transparent pen it shows nothing. Empty when no such face is
    // installed.
    QGlyphRun TextCarrier(const QString& strText, double dPixelSize);

    // The end of a PDF that Qt wrote, from the byte at nTailOffset of the file on: its fonts
    // (ToUnicode maps from the recorded texts, names with the subset tag) and its
    // cross-reference table put right. A font whose glyphs the record cannot account for keeps
    // Qt's map. False, with the tail untouched, when the tail is not one that Qt writes.
    bool FixTail(const QByteArray& tail, qint64 nTailOffset, QByteArray* pOut) const;

    // The same for a whole file on disk, changed in place from its last page on.
    bool FixFile(const QString& strPath) const;

private:
    struct CFace {
        QRawFont raw;
        // Distinct glyphs in the order they were first drawn, which is the order of the
        // subset's glyphs after .notdef.
        QList<quint32> order;
        QHash<quint32, QString> text;
    };
    CFace& FaceOf(const QRawFont& raw);
    QByteArray ToUnicode(const QByteArray& baseFont, const QByteArray& oldMap, int nLastCid) const;

    QHash<QByteArray, CFace> m_faces; // by PostScript name, as the PDF names them
    // The faces met so far with their PostScript names: reading a font's name table for every
    // run drawn would cost more than the rest of the record.
    QList<QPair<QRawFont, QByteArray>> m_names;
    QHash<QString, quint32> m_carriers;
    QRawFont m_rawCarrier;
    bool m_bCarrierLoaded = false;
};
