#include "gdi/GlyphCoverage.h"

#include "gdi/FontMapper.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
#include <QTextBoundaryFinder>

namespace {

// The faces every mapped Windows face starts from; their fallbacks come with them.
const char* const kMappedFaces[] = {"IPAGothic", "IPAPGothic", "IPAMincho", "IPAPMincho"};

struct CFaceInfo {
    QRawFont raw;
    bool bColor = false;
};

// "Nimbus Sans [urw]" as Qt lists it is the font named "Nimbus Sans".
bool SameFamily(const QString& strAsked, const QString& strFound) {
    if (strFound.isEmpty() || !strAsked.startsWith(strFound, Qt::CaseInsensitive))
        return false;
    return strAsked.size() == strFound.size() ||
           QStringView(strAsked).mid(strFound.size()).startsWith(QLatin1String(" ["));
}

// One font per family, loaded once for each thread that draws: asking a font for a glyph is a
// table look-up.
const CFaceInfo& Face(const QString& strFamily) {
    static thread_local QHash<QString, CFaceInfo> s_faces;
    const auto it = s_faces.constFind(strFamily);
    if (it != s_faces.constEnd())
        return *it;
    QFont font;
    font.setFamilies({strFamily});
    font.setPixelSize(FontMapper::kReferencePixelSize);
    font.setStyleStrategy(QFont::NoFontMerging);
    CFaceInfo info;
    info.raw = QRawFont::fromFont(font);
    // Qt answers an unknown family with some other font, which must not count.
    const QString strInstalled = FontMapper::InstalledFamily(strFamily);
    if (!info.raw.isValid() || !SameFamily(strInstalled, info.raw.familyName())) {
        info.raw = QRawFont();
    } else {
        for (const char* pszTable : {"CBDT", "sbix", "COLR"}) {
            if (!info.raw.fontTable(pszTable).isEmpty()) {
                info.bColor = true;
                break;
            }
        }
    }
    return *s_faces.insert(strFamily, info);
}

// The mapped faces and their fallback faces, each once.
const QStringList& CoveringFaces() {
    static const QStringList s_faces = [] {
        QStringList faces;
        for (const char* pszFace : kMappedFaces) {
            const QString strFace = QString::fromLatin1(pszFace);
            faces << strFace << FontMapper::FallbackFamilies(strFace);
        }
        faces.removeDuplicates();
        return faces;
    }();
    return s_faces;
}

bool CodePointPrints(char32_t c) {
    if (GlyphCoverage::NeedsNoGlyph(c))
        return true;
    for (const QString& strFace : CoveringFaces()) {
        if (GlyphCoverage::FaceHasGlyph(strFace, c))
            return true;
    }
    // Qt's own fallback: every installed font, in the order fontconfig prefers them.
    static thread_local const QFontMetricsF s_fm = [] {
        QFont font;
        font.setFamilies({QString::fromLatin1(kMappedFaces[1])});
        font.setPixelSize(FontMapper::kReferencePixelSize);
        return QFontMetricsF(font);
    }();
    return s_fm.inFontUcs4(uint(c));
}

} // namespace

namespace GlyphCoverage {

bool NeedsNoGlyph(char32_t c) {
    // Default_Ignorable_Code_Point of the Unicode character database, with the controls and
    // the line and paragraph separators.
    static const struct {
        char32_t first;
        char32_t last;
    } kRanges[] = {
        {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00AD, 0x00AD},   {0x034F, 0x034F},
        {0x061C, 0x061C},   {0x115F, 0x1160},   {0x17B4, 0x17B5},   {0x180B, 0x180F},
        {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x206F},   {0x3164, 0x3164},
        {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFF8},
        {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
    };
    for (const auto& range : kRanges) {
        if (c < range.first)
            return false;
        if (c <= range.last)
            return true;
    }
    return false;
}

bool FaceHasGlyph(const QString& strFamily, char32_t c) {
    const QRawFont& raw = Face(strFamily).raw;
    return raw.isValid() && raw.supportsCharacter(uint(c));
}

bool FaceDraws(const QString& strFamily, QStringView str) {
    for (const char32_t c : str.toUcs4()) {
        if (!NeedsNoGlyph(c) && !FaceHasGlyph(strFamily, c))
            return false;
    }
    return true;
}

bool IsColorFace(const QString& strFamily) {
    return Face(strFamily).bColor;
}

bool CanPrint(QStringView str) {
    for (const char32_t c : str.toUcs4()) {
        if (!CodePointPrints(c))
            return false;
    }
    return true;
}

QStringList UnprintableClusters(const QString& str) {
    QStringList clusters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, str);
    qsizetype nStart = 0;
    for (qsizetype nEnd = finder.toNextBoundary(); nEnd != -1; nEnd = finder.toNextBoundary()) {
        const QString strCluster = str.mid(nStart, nEnd - nStart);
        nStart = nEnd;
        if (!CanPrint(strCluster) && !clusters.contains(strCluster))
            clusters.append(strCluster);
    }
    return clusters;
}

QString CodePointNames(QStringView str) {
    QStringList names;
    for (const char32_t c : str.toUcs4())
        names.append(QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper());
    return names.join(QLatin1Char(' '));
}

} // namespace GlyphCoverage
