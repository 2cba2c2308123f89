#include "gdi/PlainShaping.h"

#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>
#include <QtEndian>
#include <atomic>
#include <cstring>

namespace {

std::atomic<bool> g_bEnabled{true};

// The OpenType tables as the shaper reads them: big-endian numbers at offsets that must lie
// inside the table.
class CTable {
public:
    explicit CTable(const QByteArray& bytes) : m_bytes(bytes) {}
    bool IsEmpty() const { return m_bytes.isEmpty(); }
    // 0 past the end, which the callers treat as "nothing there".
    quint16 U16(qsizetype nAt) const {
        if (nAt < 0 || nAt + 2 > m_bytes.size())
            return 0;
        return qFromBigEndian<quint16>(reinterpret_cast<const uchar*>(m_bytes.constData()) + nAt);
    }
    quint32 U32(qsizetype nAt) const { return quint32(U16(nAt)) << 16 | U16(nAt + 2); }
    QByteArray Tag(qsizetype nAt) const { return m_bytes.mid(nAt, 4); }
    qsizetype Size() const { return m_bytes.size(); }

private:
    QByteArray m_bytes;
};

// The features the shaper applies to a left-to-right text of any simple script unless told
// not to.
bool IsDefaultSubstitution(const QByteArray& tag) {
    for (const char* psz :
         {"ccmp", "locl", "rlig", "rclt", "calt", "clig", "liga", "rvrn", "ltra", "ltrm"})
        if (tag == psz)
            return true;
    return false;
}

bool IsDefaultPositioning(const QByteArray& tag) {
    for (const char* psz : {"kern", "mark", "mkmk", "curs", "dist", "abvm", "blwm"})
        if (tag == psz)
            return true;
    return false;
}

// A ligature subtable's glyphs after the first of each ligature; false for a format the shaper
// may apply otherwise.
bool AddLigatureComponents(const CTable& gsub, qsizetype nSub, QSet<quint32>* pComponents) {
    if (gsub.U16(nSub) != 1)
        return false;
    const int nSets = gsub.U16(nSub + 4);
    for (int i = 0; i < nSets; ++i) {
        const qsizetype nSet = nSub + gsub.U16(nSub + 6 + 2 * i);
        const int nLigatures = gsub.U16(nSet);
        for (int j = 0; j < nLigatures; ++j) {
            const qsizetype nLigature = nSet + gsub.U16(nSet + 2 + 2 * j);
            const int nComponents = gsub.U16(nLigature + 2);
            for (int k = 1; k < nComponents; ++k)
                pComponents->insert(gsub.U16(nLigature + 4 + 2 * (k - 1)));
        }
    }
    return true;
}

// Whether a face's default substitutions are all ligatures, whose later glyphs then go into
// *pComponents, and it has no default positioning nor tables of other shaping models.
bool IsPlainFace(const QRawFont& raw, QSet<quint32>* pComponents) {
    for (const char* pszTag : {"morx", "mort", "kerx", "kern", "trak"})
        if (!raw.fontTable(pszTag).isEmpty())
            return false;
    const CTable gpos(raw.fontTable("GPOS"));
    if (!gpos.IsEmpty()) {
        const qsizetype nFeatures = gpos.U16(6);
        for (int i = 0; i < gpos.U16(nFeatures); ++i)
            if (IsDefaultPositioning(gpos.Tag(nFeatures + 2 + 6 * i)))
                return false;
    }
    const CTable gsub(raw.fontTable("GSUB"));
    if (gsub.IsEmpty())
        return true;
    // Feature variations, and a language's required feature, apply whatever is asked.
    if (gsub.U16(2) >= 1 && gsub.Size() >= 14 && gsub.U32(10) != 0)
        return false;
    const qsizetype nScripts = gsub.U16(4);
    for (int i = 0; i < gsub.U16(nScripts); ++i) {
        const qsizetype nScript = nScripts + gsub.U16(nScripts + 2 + 6 * i + 4);
        QList<qsizetype> langSys;
        if (gsub.U16(nScript) != 0)
            langSys.append(nScript + gsub.U16(nScript));
        for (int j = 0; j < gsub.U16(nScript + 2); ++j)
            langSys.append(nScript + gsub.U16(nScript + 4 + 6 * j + 4));
        for (const qsizetype nLangSys : langSys)
            if (gsub.U16(nLangSys + 2) != 0xFFFF)
                return false;
    }
    const qsizetype nFeatures = gsub.U16(6);
    const qsizetype nLookups = gsub.U16(8);
    for (int i = 0; i < gsub.U16(nFeatures); ++i) {
        if (!IsDefaultSubstitution(gsub.Tag(nFeatures + 2 + 6 * i)))
            continue;
        const qsizetype nFeature = nFeatures + gsub.U16(nFeatures + 2 + 6 * i + 4);
        for (int j = 0; j < gsub.U16(nFeature + 2); ++j) {
            const int nLookup = gsub.U16(nFeature + 4 + 2 * j);
            if (nLookup >= gsub.U16(nLookups))
                return false;
            const qsizetype nAt = nLookups + gsub.U16(nLookups + 2 + 2 * nLookup);
            const int nType = gsub.U16(nAt);
            for (int k = 0; k < gsub.U16(nAt + 4); ++k) {
                qsizetype nSub = nAt + gsub.U16(nAt + 6 + 2 * k);
                int nSubType = nType;
                if (nType == 7) {
                    nSubType = gsub.U16(nSub + 2);
                    nSub += qsizetype(gsub.U32(nSub + 4));
                }
                if (nSubType != 4 || !AddLigatureComponents(gsub, nSub, pComponents))
                    return false;
            }
        }
    }
    return true;
}

// A character the shaper gives one glyph of its own for, whatever surrounds it, in an
// unbroken left-to-right line: no mark, joiner, control, format or right-to-left character.
bool IsPlainCharacter(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
    case QChar::Other_PrivateUse:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return false;
    default:
        break;
    }
    switch (QChar::direction(c)) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirON:
        break;
    case QChar::DirWS:
        return c == ' ' || c == 0x3000;
    default:
        return false;
    }
    // The kana voicing marks, which the faces' own rules may join to the kana before them.
    return !(c >= 0x3099 && c <= 0x309C) && c != 0xFF9E && c != 0xFF9F;
}

// What the shaper gives a character of a font: its glyph and advance, learnt from the
// character twice over.
struct CChar {
    bool bPlain = false;
    quint32 nGlyph = 0;
    double dAdvance = 0;
};

struct CFontTable {
    QRawFont raw;
    bool bFaceKnown = false;
    bool bPlainFace = false;
    QSet<quint32> components;
    QHash<char32_t, CChar> chars;
};

CChar LearnChar(CFontTable* pTable, const QFont& font, char32_t c) {
    CChar ch;
    const QString strOne = QString::fromUcs4(&c, 1);
    double dAdvance = 0;
    const QList<QGlyphRun> runs = PlainShaping::ShapeLine(strOne + strOne, font, &dAdvance);
    if (runs.size() != 1)
        return ch;
    const QList<quint32> glyphs = runs[0].glyphIndexes();
    const QList<QPointF> positions = runs[0].positions();
    if (glyphs.size() != 2 || glyphs[0] != glyphs[1] || glyphs[0] == 0 || positions[0].x() != 0 ||
        positions[1].y() != positions[0].y())
        return ch;
    if (!pTable->raw.isValid())
        pTable->raw = runs[0].rawFont();
    else if (!(runs[0].rawFont() == pTable->raw))
        return ch;
    ch.bPlain = true;
    ch.nGlyph = glyphs[0];
    ch.dAdvance = positions[1].x();
    return ch;
}

} // namespace

namespace PlainShaping {

QList<QGlyphRun> ShapeLine(const QString& str, const QFont& font, double* pAdvance) {
    QTextLayout layout(str, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    layout.setTextOption(option);
    // Otherwise endLayout drops the shaped glyphs and glyphRuns shapes the text again.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        *pAdvance = QFontMetricsF(font).horizontalAdvance(str);
        return {};
    }
    line.setLineWidth(1e6);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    // QFontMetricsF::horizontalAdvance's figure, without shaping the text a second time.
    *pAdvance = line.horizontalAdvance();
    const double dAscent = line.ascent();
    QList<QGlyphRun> glyphRuns = layout.glyphRuns();
    for (QGlyphRun& glyphRun : glyphRuns) {
        QList<QPointF> positions = glyphRun.positions();
        for (QPointF& pt : positions)
            pt.ry() -= dAscent;
        glyphRun.setPositions(positions);
    }
    return glyphRuns;
}

bool Layout(const QString& str, const QFont& font, QList<QGlyphRun>* pGlyphs, double* pAdvance) {
    if (!g_bEnabled.load(std::memory_order_relaxed) || str.isEmpty() || font.underline() ||
        font.overline() || font.strikeOut() ||
        (font.stretch() != QFont::AnyStretch && font.stretch() != QFont::Unstretched) ||
        font.letterSpacing() != 0 || font.wordSpacing() != 0)
        return false;
    // Each thread its own: Qt's font engines are the thread's that made them.
    static thread_local QHash<QString, CFontTable> s_tables;
    CFontTable& table = s_tables[font.key()];
    QList<quint32> glyphs;
    QList<QPointF> positions;
    double x = 0;
    for (const char32_t c : str.toUcs4()) {
        if (!IsPlainCharacter(c))
            return false;
        auto it = table.chars.constFind(c);
        if (it == table.chars.constEnd())
            it = table.chars.insert(c, LearnChar(&table, font, c));
        if (!it->bPlain)
            return false;
        if (!table.bFaceKnown) {
            table.bFaceKnown = true;
            table.bPlainFace = IsPlainFace(table.raw, &table.components);
        }
        if (!table.bPlainFace || table.components.contains(it->nGlyph))
            return false;
        glyphs.append(it->nGlyph);
        positions.append(QPointF(x, 0));
        x += it->dAdvance;
    }
    QGlyphRun run;
    run.setRawFont(table.raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    *pGlyphs = {run};
    *pAdvance = x;
    return true;
}

void SetEnabled(bool bEnabled) {
    g_bEnabled.store(bEnabled, std::memory_order_relaxed);
}

} // namespace PlainShaping
