/*
 * Remembers, while pages are drawn, which characters each glyph stands for, and afterwards puts
 * that text into the ToUnicode maps of the PDF that Qt wrote. AddGlyphRun and TextCarrier fill
 * m_faces, where each face lists its glyphs in the order first drawn. FixFile then cuts off the
 * file's tail, FixTail takes it apart into objects, and ToUnicode matches a font there to a
 * recorded face, since the glyph at place k of the list must be CID k + 1. So all drawing has to
 * be recorded, in drawing order, before FixFile runs on the finished file.
 */
#include "gdi/PdfText.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QMap>
#include <QRegularExpression>
#include <QtEndian>
#include <algorithm>

namespace {

// A face of Noto's collection that the program never draws with: its glyphs carry the text of
// pictures. Its last glyphs are taken, which no Japanese text uses.
const char* const kCarrierFamily = "Noto Sans Mono CJK JP";

// Name ID 6 of the font's name table, which Qt's engine names the PDF font by, with blanks as
// underscores as the engine writes them.
QByteArray PostScriptName(const QRawFont& raw) {
    const QByteArray table = raw.fontTable("name");
    // The header is 6 bytes: format, record count and the offset of the strings. A shorter or
    // absent table gives an empty name.
    if (table.size() < 6)
        return {};
    const auto* p = reinterpret_cast<const uchar*>(table.constData());
    const int nCount = qFromBigEndian<quint16>(p + 2);
    const int nStrings = qFromBigEndian<quint16>(p + 4);
    // The second condition stops at the last whole 12-byte record, whatever count the header
    // claims.
    for (int i = 0; i < nCount && 6 + 12 * (i + 1) <= table.size(); ++i) {
        const uchar* pRecord = p + 6 + 12 * i;
        const int nPlatform = qFromBigEndian<quint16>(pRecord);
        const int nId = qFromBigEndian<quint16>(pRecord + 6);
        const int nLength = qFromBigEndian<quint16>(pRecord + 8);
        // A record's offset counts from the string storage, not from the start of the table.
        const int nOffset = nStrings + qFromBigEndian<quint16>(pRecord + 10);
        if (nId != 6 || nOffset + nLength > table.size())
            continue;
        QByteArray name;
        // Platform 1 (Macintosh) stores one byte a character; the other platforms are read as
        // big-endian UTF-16.
        if (nPlatform == 1) {
            name = table.mid(nOffset, nLength);
        } else {
            QString str;
            for (int j = 0; j + 1 < nLength; j += 2)
                str += QChar(qFromBigEndian<quint16>(p + nOffset + j));
            name = str.toLatin1();
        }
        return name.replace(' ', '_');
    }
    return {};
}

// Gives 0, the .notdef glyph, when the font has none for the character, so callers can compare the
// result without a separate test.
quint32 GlyphOf(const QRawFont& raw, char32_t c) {
    const QList<quint32> glyphs = raw.glyphIndexesForString(QString::fromUcs4(&c, 1));
    return glyphs.isEmpty() ? 0 : glyphs.first();
}

// The characters from nFrom up to but not including nTo; equal bounds give an empty string.
QString Ucs(const QList<uint>& ucs, qsizetype nFrom, qsizetype nTo) {
    QString str;
    for (qsizetype i = nFrom; i < nTo; ++i) {
        const char32_t c = ucs[i];
        str += QString::fromUcs4(&c, 1);
    }
    return str;
}

// Four digits for each UTF-16 unit, so "A" gives 0041 and U+1F600 gives its surrogate pair,
// D83DDE00.
QByteArray Utf16Hex(const QString& str) {
    QByteArray hex;
    for (const QChar c : str)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex;
}

// Qt's map: one hex code for each CID, from its bfrange and bfchar lines.
QMap<int, QByteArray> ParseToUnicode(const QByteArray& map) {
    QMap<int, QByteArray> cids;
    static const QRegularExpression s_range(
        QStringLiteral("<([0-9A-Fa-f]+)>\\s*<([0-9A-Fa-f]+)>\\s*(\\[[^\\]]*\\]|<[0-9A-Fa-f]*>)"));
    static const QRegularExpression s_code(QStringLiteral("<([0-9A-Fa-f]*)>"));
    const QString str = QString::fromLatin1(map);
    qsizetype nPos = 0;
    // Takes the blocks in the order they stand in the map, whichever kind comes next; a later
    // entry for the same CID replaces an earlier one.
    while (true) {
        const qsizetype nRange = str.indexOf(QLatin1String("beginbfrange"), nPos);
        const qsizetype nChar = str.indexOf(QLatin1String("beginbfchar"), nPos);
        if (nRange < 0 && nChar < 0)
            break;
        const bool bRange = nRange >= 0 && (nChar < 0 || nRange < nChar);
        const qsizetype nStart = bRange ? nRange : nChar;
        const qsizetype nEnd =
            str.indexOf(QLatin1String(bRange ? "endbfrange" : "endbfchar"), nStart);
        // A block without its end mark stops the parse; what was read before it is kept.
        if (nEnd < 0)
            break;
        const QString strBlock = str.mid(nStart, nEnd - nStart);
        if (bRange) {
            for (auto it = s_range.globalMatch(strBlock); it.hasNext();) {
                const auto m = it.next();
                const int nFirst = m.captured(1).toInt(nullptr, 16);
                const int nLast = m.captured(2).toInt(nullptr, 16);
                const QString strTarget = m.captured(3);
                // The array form names a code for each CID: <0001> <0003> [<0041> <0042> <0043>]
                // gives 1, 2 and 3 the codes 0041, 0042 and 0043.
                if (strTarget.startsWith('[')) {
                    int nCid = nFirst;
                    for (auto itCode = s_code.globalMatch(strTarget); itCode.hasNext();)
                        cids.insert(nCid++, itCode.next().captured(1).toLatin1());
                } else {
                    // The single form counts up from its code: <0005> <0007> <0030> gives 5, 6 and
                    // 7 the codes 0030, 0031 and 0032.
                    const uint nBase = strTarget.mid(1, strTarget.size() - 2).toUInt(nullptr, 16);
                    for (int nCid = nFirst; nCid <= nLast; ++nCid)
                        cids.insert(nCid, QByteArray::number(nBase + (nCid - nFirst), 16)
                                              .rightJustified(4, '0')
                                              .toUpper());
                }
            }
        } else {
            // A bfchar block is read as one flat list of codes, CID and target by turns; an odd
            // code at the end is left out by the loop below.
            const QList<QString> codes = [&] {
                QList<QString> list;
                for (auto it = s_code.globalMatch(strBlock); it.hasNext();)
                    list.append(it.next().captured(1));
                return list;
            }();
            for (qsizetype i = 0; i + 1 < codes.size(); i += 2)
                cids.insert(codes[i].toInt(nullptr, 16), codes[i + 1].toLatin1());
        }
        nPos = nEnd;
    }
    return cids;
}

// The value of a name key of a dictionary ("/BaseFont /IPAMincho" gives IPAMincho).
QByteArray NameValue(const QByteArray& dict, const QByteArray& key) {
    // The key must be followed by blanks or nothing and then a slash, so a longer key that merely
    // begins with this one does not match. An absent key gives an empty array.
    const QRegularExpression re(QRegularExpression::escape(QString::fromLatin1(key)) +
                                QStringLiteral("\\s*/([^\\s/<>\\[\\]()]+)"));
    const auto m = re.match(QString::fromLatin1(dict));
    return m.hasMatch() ? m.captured(1).toLatin1() : QByteArray();
}

// The optional bracket lets one pattern read both "/ToUnicode 8 0 R" and "/DescendantFonts [7 0
// R]", of which it takes the first reference. Without a match the result is -1, which is no
// object's number, so the callers' contains() tests fail on it.
int RefValue(const QByteArray& dict, const QByteArray& key) {
    const QRegularExpression re(QRegularExpression::escape(QString::fromLatin1(key)) +
                                QStringLiteral("\\s*\\[?\\s*(\\d+)\\s+0\\s+R"));
    const auto m = re.match(QString::fromLatin1(dict));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The bytes of an uncompressed stream object (Qt writes its maps and CID sets so).
QByteArray StreamData(const QByteArray& object) {
    const qsizetype nData = object.indexOf("stream\n");
    const qsizetype nEnd = object.lastIndexOf("endstream");
    // A filtered stream counts as unreadable and gives nothing; for a ToUnicode map that means no
    // CIDs, and the old map stays.
    if (nData < 0 || nEnd < nData + 7 || object.left(nData).contains("/Filter"))
        return {};
    QByteArray data = object.mid(nData + 7, nEnd - nData - 7);
    if (data.endsWith('\n'))
        data.chop(1);
    return data;
}

// The bytes run to the start of the next object, so whatever lies between two objects is copied
// along with the first.
struct CObject {
    qint64 nOffset = 0; // in the file
    QByteArray bytes;   // "N 0 obj ... endobj\n"
};

} // namespace

// Finds the record for a font, creating it on first use. m_names spares parsing the name table
// again for a font already seen; m_faces is keyed by the PostScript name, so raw fonts that differ
// but share that name collect their glyphs in one list, as they share one PDF font name.
CPdfTextRecord::CFace& CPdfTextRecord::FaceOf(const QRawFont& raw) {
    const auto itName = std::find_if(m_names.cbegin(), m_names.cend(),
                                     [&](const auto& known) { return known.first == raw; });
    if (itName == m_names.cend()) {
        m_names.append({raw, PostScriptName(raw)});
        // The name is known now, so this second call takes the path below.
        return FaceOf(raw);
    }
    CFace& face = m_faces[itName->second];
    // The first raw font stays with the face and serves all later character lookups, in
    // AddGlyphRun as in ToUnicode.
    if (!face.raw.isValid())
        face.raw = raw;
    return face;
}

// Works out which part of strText each glyph of the run draws and records it for glyphs new to the
// face. The run holds glyph numbers only, so the pairing is found by looking up each character's
// own glyph and walking both lists together.
void CPdfTextRecord::AddGlyphRun(const QGlyphRun& glyphRun, const QString& strText) {
    const QRawFont raw = glyphRun.rawFont();
    if (!raw.isValid())
        return;
    CFace& face = FaceOf(raw);
    const QList<quint32> glyphs = glyphRun.glyphIndexes();
    // A glyph keeps the text it was first drawn for: a run of known glyphs adds nothing.
    if (std::all_of(glyphs.cbegin(), glyphs.cend(),
                    [&](quint32 nGlyph) { return nGlyph == 0 || face.text.contains(nGlyph); }))
        return;
    const QList<uint> ucs = strText.toUcs4();
    // Runs parallel to ucs: cmap[k] is the glyph the font gives character k, or 0.
    QList<quint32> cmap;
    for (const uint c : ucs)
        cmap.append(GlyphOf(face.raw, c));

    // Each glyph to the characters it draws, in order: a character's own glyph stands for it;
    // characters with no glyph of their own (variation selectors, joiners) go with the glyph
    // before them; a glyph of no single character (a ligature, a variant form) stands for the
    // characters up to the next glyph's own.
    QStringList texts(glyphs.size());
    // The first character not yet given to a glyph; it never moves back, so no character is given
    // out twice.
    qsizetype p = 0;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        qsizetype q = p;
        while (q < ucs.size() && cmap[q] != glyphs[i])
            ++q;
        // Characters passed over on the way belong to the glyph before. With A, a variation
        // selector and B as cmap 5, 0, 7 and glyphs 5, 7, the second glyph is found at q = 2 with
        // p = 1, so the selector joins A's text and B stands alone. The first glyph has none
        // before it and keeps them itself.
        if (q < ucs.size()) {
            if (i > 0)
                texts[i - 1] += Ucs(ucs, p, q);
            else
                texts[i] = Ucs(ucs, p, q);
            texts[i] += Ucs(ucs, q, q + 1);
            p = q + 1;
            continue;
        }
        // Starting at p + 1 gives the glyph at least one character while any remain. For "xfiy"
        // drawn as x, a ligature and y, p is 1 at the ligature, r stops at 3 where y's own glyph
        // is, and the ligature gets "fi".
        qsizetype r = std::min(p + 1, ucs.size());
        if (i + 1 < glyphs.size()) {
            while (r < ucs.size() && cmap[r] != glyphs[i + 1])
                ++r;
        } else {
            // The last glyph has no successor to stop at and takes all that is left.
            r = ucs.size();
        }
        texts[i] = Ucs(ucs, p, r);
        p = r;
    }
    // Characters after the last glyph's own, such as a closing variation selector, would otherwise
    // be lost.
    if (p < ucs.size() && !texts.isEmpty())
        texts.last() += Ucs(ucs, p, ucs.size());

    // A glyph enters the order once, at its first drawing, because its place there has to equal
    // its CID in the subset less one. A second entry would shift all the CIDs after it.
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        // Glyph 0 is the subset's .notdef, there before any glyph drawn.
        if (glyphs[i] == 0 || face.text.contains(glyphs[i]))
            continue;
        face.order.append(glyphs[i]);
        face.text.insert(glyphs[i], texts[i]);
    }
}

// Makes a run of one glyph that stands for a whole string, and records it as AddGlyphRun would.
// The run is empty when the text is empty, the font is missing or its glyphs are used up. The
// glyph is recorded here, before it is drawn, so the caller must draw the run before recording
// another new glyph of this face, or the order no longer matches the subset.
QGlyphRun CPdfTextRecord::TextCarrier(const QString& strText, double dPixelSize) {
    if (!m_bCarrierLoaded) {
        // Set before the attempt, so a missing font is looked for only once.
        m_bCarrierLoaded = true;
        QFont font(QString::fromLatin1(kCarrierFamily));
        font.setStyleStrategy(QFont::NoFontMerging);
        font.setPixelSize(100);
        const QRawFont raw = QRawFont::fromFont(font);
        // Qt answers a request for a missing family with some other font; comparing the name turns
        // that substitute away.
        if (raw.isValid() && raw.familyName() == QString::fromLatin1(kCarrierFamily))
            m_rawCarrier = raw;
    }
    if (!m_rawCarrier.isValid() || strText.isEmpty())
        return {};
    const QByteArray maxp = m_rawCarrier.fontTable("maxp");
    if (maxp.size() < 6)
        return {};
    // The glyph count is the 16-bit number at offset 4 of the maxp table.
    const quint32 nGlyphs =
        qFromBigEndian<quint16>(reinterpret_cast<const uchar*>(maxp.constData()) + 4);
    auto it = m_carriers.constFind(strText);
    if (it == m_carriers.constEnd()) {
        // Numbers are dealt from the end down: with 1000 glyphs the first string gets 999, the
        // next 998. The test stops at glyph 2, so 0 and 1 are not handed out. A string seen before
        // gets its old glyph back.
        if (quint32(m_carriers.size()) + 2 >= nGlyphs)
            return {};
        it = m_carriers.insert(strText, nGlyphs - 1 - quint32(m_carriers.size()));
    }
    // The size is set on a copy, so m_rawCarrier stays as loaded for the next call.
    QRawFont raw = m_rawCarrier;
    raw.setPixelSize(dPixelSize);
    QGlyphRun glyphRun;
    glyphRun.setRawFont(raw);
    glyphRun.setGlyphIndexes({*it});
    glyphRun.setPositions({QPointF(0, 0)});
    CFace& face = FaceOf(raw);
    if (!face.text.contains(*it)) {
        face.order.append(*it);
        face.text.insert(*it, strText);
    }
    return glyphRun;
}

// Builds the new map for one subset font, or returns an empty array when the old map has no
// entries or no recorded face fits, which tells FixTail to keep the old one.
QByteArray CPdfTextRecord::ToUnicode(const QByteArray& baseFont, const QByteArray& oldMap,
                                     int nLastCid) const {
    const QMap<int, QByteArray> cids = ParseToUnicode(oldMap);
    if (cids.isEmpty())
        return {};
    // Qt leaves out the glyphs that it found no code point for.
    const int nLast = std::max(nLastCid, cids.lastKey());
    // The face whose glyphs, in the order drawn, are the subset's: the code point Qt found for
    // a CID must map to the glyph in that place.
    auto fits = [&](const CFace& face) {
        // A face with more or fewer glyphs than the subset cannot be its source, and equal sizes
        // also keep the index below within the list.
        if (face.order.size() != nLast)
            return false;
        for (auto it = cids.constBegin(); it != cids.constEnd(); ++it) {
            const uint nCode = it.value().toUInt(nullptr, 16);
            if (it.key() == 0 || nCode == 0)
                continue;
            if (GlyphOf(face.raw, nCode) != face.order[it.key() - 1])
                return false;
        }
        return true;
    };
    const CFace* pFace = nullptr;
    // The face recorded under the font's name is tried first, but must still fit; otherwise any
    // face that does is taken, which covers a PDF name that differs from the name table's.
    const auto itNamed = m_faces.constFind(baseFont);
    if (itNamed != m_faces.constEnd() && fits(*itNamed)) {
        pFace = &*itNamed;
    } else {
        for (const CFace& face : m_faces) {
            if (fits(face)) {
                pFace = &face;
                break;
            }
        }
    }
    if (!pFace)
        return {};

    QByteArrayList entries;
    for (int nCid = 1; nCid <= nLast; ++nCid) {
        const QString strText = pFace->text.value(pFace->order[nCid - 1]);
        // A glyph without text gets no entry, rather than one with an empty target.
        if (strText.isEmpty())
            continue;
        entries.append("<" + QByteArray::number(nCid, 16).rightJustified(4, '0').toUpper() + "> <" +
                       Utf16Hex(strText) + ">");
    }
    QByteArray map = "/CIDInit /ProcSet findresource begin\n"
                     "12 dict begin\n"
                     "begincmap\n"
                     "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                     "/CMapName /Adobe-Identity-UCS def\n"
                     "/CMapType 2 def\n"
                     "1 begincodespacerange\n"
                     "<0000> <FFFF>\n"
                     "endcodespacerange\n";
    // The CMap format allows at most 100 entries in a block, so 250 entries become blocks of 100,
    // 100 and 50.
    for (qsizetype i = 0; i < entries.size(); i += 100) {
        const QByteArrayList block = entries.mid(i, 100);
        map += QByteArray::number(block.size()) + " beginbfchar\n" + block.join('\n') +
               "\nendbfchar\n";
    }
    map += "endcmap\n"
           "CMapName currentdict /CMap defineresource pop\n"
           "end\n"
           "end\n";
    return map;
}

// Rewrites the end of a PDF, given its bytes from nTailOffset on. Objects keep their numbers and
// order; only their contents and offsets change, so references from the untouched front of the
// file still hold. Offsets in the table count from the start of the file and need nTailOffset
// taken off to index the tail. On false, pOut is left alone.
bool CPdfTextRecord::FixTail(const QByteArray& tail, qint64 nTailOffset, QByteArray* pOut) const {
    // The cross-reference table gives where every object starts.
    const qsizetype nStartXref = tail.lastIndexOf("startxref");
    if (nStartXref < 0)
        return false;
    const qint64 nXref = tail.mid(nStartXref + 9, 32).trimmed().split('\n').value(0).toLongLong();
    const qint64 nXrefInTail = nXref - nTailOffset;
    // The whole table must lie in the tail. A number that fails to parse reads as 0, which falls
    // before any tail that starts later in the file.
    if (nXrefInTail < 0 || nXrefInTail >= tail.size() || !tail.mid(nXrefInTail).startsWith("xref"))
        return false;
    const qsizetype nTrailer = tail.indexOf("trailer", nXrefInTail);
    if (nTrailer < 0)
        return false;
    QList<QByteArray> lines = tail.mid(nXrefInTail, nTrailer - nXrefInTail).split('\n');
    if (lines.size() < 2)
        return false;
    // Only a table of one section starting at object 0 is taken, so that lines[2 + i] is the entry
    // of object i.
    const QList<QByteArray> section = lines[1].trimmed().split(' ');
    if (section.size() != 2 || section[0] != "0")
        return false;
    const int nObjects = section[1].toInt();
    if (nObjects <= 0 || lines.size() < 2 + nObjects)
        return false;
    // Free entries keep -1, which marks them through to the writing of the new table.
    QList<qint64> offsets(nObjects, -1);
    for (int i = 0; i < nObjects; ++i) {
        const QByteArray& line = lines[2 + i];
        // An entry is ten digits of offset, a blank, five of generation, a blank and the letter,
        // which puts the n at index 17.
        if (line.size() >= 18 && line.at(17) == 'n')
            offsets[i] = line.left(10).toLongLong();
    }

    // The objects in the tail, in file order, each up to the next one or the table.
    QList<QPair<qint64, int>> inTail;
    for (int i = 0; i < nObjects; ++i) {
        if (offsets[i] >= nTailOffset && offsets[i] < nXref)
            inTail.append({offsets[i], i});
    }
    // Object numbers need not follow file order, and an object's end is known only from where the
    // next one starts.
    std::sort(inTail.begin(), inTail.end());
    QHash<int, CObject> objects;
    for (qsizetype i = 0; i < inTail.size(); ++i) {
        const qint64 nEnd = i + 1 < inTail.size() ? inTail[i + 1].first : nXref;
        CObject object;
        object.nOffset = inTail[i].first;
        object.bytes = tail.mid(inTail[i].first - nTailOffset, nEnd - inTail[i].first);
        objects.insert(inTail[i].second, object);
    }
    // Cuts off the stream, so that its data is not searched for dictionary keys.
    auto dictOf = [](const QByteArray& bytes) {
        const qsizetype nStream = bytes.indexOf("stream");
        return nStream < 0 ? bytes : bytes.left(nStream);
    };

    // New bytes by object number; an object not in here is written back as it was.
    QHash<int, QByteArray> replaced;
    for (auto it = objects.constBegin(); it != objects.constEnd(); ++it) {
        const QByteArray dict = dictOf(it->bytes);
        if (!dict.contains("/Subtype /Type0"))
            continue;
        const int nDescendant = RefValue(dict, "/DescendantFonts");
        const int nToUnicode = RefValue(dict, "/ToUnicode");
        // Objects before the tail cannot be rewritten, so a font is handled only if its parts are
        // all in it.
        if (!objects.contains(nDescendant) || !objects.contains(nToUnicode))
            continue;
        const QByteArray descendant = objects[nDescendant].bytes;
        const int nDescriptor = RefValue(dictOf(descendant), "/FontDescriptor");
        if (!objects.contains(nDescriptor))
            continue;
        const QByteArray baseFont = NameValue(dict, "/BaseFont");
        const QByteArray fontName = NameValue(objects[nDescriptor].bytes, "/FontName");
        // The subset's tag, which the descriptor has and the fonts lack.
        if (!baseFont.isEmpty() && fontName.endsWith("+" + baseFont)) {
            const QByteArray from = "/BaseFont /" + baseFont;
            const QByteArray to = "/BaseFont /" + fontName;
            replaced[it.key()] = QByteArray(it->bytes).replace(from, to);
            replaced[nDescendant] = QByteArray(descendant).replace(from, to);
        }
        const QByteArray oldStream = objects[nToUnicode].bytes;
        // The subset's glyphs, from the descriptor's set of CIDs.
        int nLastCid = 0;
        const int nCidSet = RefValue(dictOf(objects[nDescriptor].bytes), "/CIDSet");
        if (objects.contains(nCidSet)) {
            const QByteArray set = StreamData(objects[nCidSet].bytes);
            // The set has one bit for each CID, highest bit first: the bytes FF E0 hold CIDs 0 to
            // 10, so nLastCid becomes 10.
            for (qsizetype i = 0; i < set.size() * 8; ++i) {
                if (uchar(set.at(i / 8)) & (0x80 >> (i % 8)))
                    nLastCid = int(i);
            }
        }
        const QByteArray map = ToUnicode(baseFont, StreamData(oldStream), nLastCid);
        // The old map stays, while a name replaced above is still written.
        if (map.isEmpty())
            continue;
        // The length counts the map with its closing newline, which also puts endstream on a line
        // of its own.
        replaced[nToUnicode] = QByteArray::number(nToUnicode) + " 0 obj\n<<\n/Length " +
                               QByteArray::number(map.size()) + "\n>>\nstream\n" + map +
                               "endstream\nendobj\n";
    }

    // Bytes ahead of the first object, or of the table if the tail has no objects, are kept as
    // they are.
    QByteArray out = tail.left(inTail.isEmpty() ? nXrefInTail : inTail[0].first - nTailOffset);
    QList<qint64> newOffsets = offsets;
    for (const auto& [nOffset, nObject] : inTail) {
        // Taken before the append, when the size of out is exactly where the object will start.
        newOffsets[nObject] = nTailOffset + out.size();
        out += replaced.value(nObject, objects[nObject].bytes);
    }
    const qint64 nNewXref = nTailOffset + out.size();
    out += "xref\n0 " + QByteArray::number(nObjects) + " \n";
    for (int i = 0; i < nObjects; ++i) {
        const QByteArray& line = lines[2 + i];
        // Free entries are copied, and objects before the tail have their old offsets in
        // newOffsets. Either way an entry is 18 characters plus a blank and a newline, the 20
        // bytes that PDF readers count on to find an entry by its number.
        if (newOffsets[i] < 0)
            out += line.left(18) + " \n";
        else
            out += QByteArray::number(newOffsets[i]).rightJustified(10, '0') + " 00000 n \n";
    }
    // Object count and numbers are unchanged, so the trailer dictionary is still right.
    const QByteArray trailer = tail.mid(nTrailer, nStartXref - nTrailer);
    out += trailer + "startxref\n" + QByteArray::number(nNewXref) + " \n%%EOF\n";
    *pOut = out;
    return true;
}

// Replaces the tail of a finished PDF in place and returns true only when the new tail is fully
// written. When the file cannot be taken apart it is left as it was.
bool CPdfTextRecord::FixFile(const QString& strPath) const {
    // A FIFO or a device took the file as it was written.
    if (!QFileInfo(strPath).isFile())
        return false;
    QFile file(strPath);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    const qint64 nSize = file.size();
    // Mapped rather than read, so that only the tail is copied into memory, however many pages
    // come before it.
    uchar* pMap = file.map(0, nSize);
    if (!pMap)
        return false;
    // Qt writes the fonts after the last page: the tail starts with that page's object.
    const QByteArrayView bytes(reinterpret_cast<const char*>(pMap), nSize);
    const qsizetype nPage = bytes.lastIndexOf(QByteArrayView("\n/Type /Page\n"));
    const qsizetype nObject =
        nPage < 0 ? -1 : bytes.first(nPage).lastIndexOf(QByteArrayView(" 0 obj"));
    // Back from the page's type to its object header, then to the start of that line. Without a
    // newline before it the result is 0, which the test below refuses like -1.
    qsizetype nStart = nObject < 0 ? -1 : bytes.first(nObject).lastIndexOf('\n') + 1;
    QByteArray fixed;
    const bool bFixed =
        nStart > 0 &&
        FixTail(QByteArray(bytes.sliced(nStart).data(), nSize - nStart), nStart, &fixed);
    // FixTail worked on a copy, so nothing needs the mapping any more, and Windows does not
    // shorten a file while it is mapped.
    file.unmap(pMap);
    if (!bFixed)
        return false;
    // Cut first, then written, so that no old bytes follow the new end when the new tail is
    // shorter.
    return file.resize(nStart) && file.seek(nStart) && file.write(fixed) == fixed.size() &&
           file.flush();
}
