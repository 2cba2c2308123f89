#include "gdi/FontMapper.h"

#include "gdi/FontCache.h"
#include "gdi/GlyphCoverage.h"
#include "gdi/PlainShaping.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace {

// The program names faces by their Latin names, which the font database knows in every locale
// (it lists them by their Japanese names under ja_JP) and an SVG reader's fontconfig knows too.
const QString kGothic = QStringLiteral("IPAGothic");
const QString kPGothic = QStringLiteral("IPAPGothic");
const QString kMincho = QStringLiteral("IPAMincho");
const QString kPMincho = QStringLiteral("IPAPMincho");

// Debian's fonts-noto-cjk and fonts-noto-color-emoji.
const QString kSansFallback = QStringLiteral("Noto Sans CJK JP");
const QString kSerifFallback = QStringLiteral("Noto Serif CJK JP");
const QString kEmojiFallback = QStringLiteral("Noto Color Emoji");

constexpr double kDefaultEmUnits = 13.0;

// Full-width letters fold to ASCII, case and blanks are ignored: "ＭＳ Ｐゴシック" and
// "ms pｺﾞｼｯｸ" are the same face.
QString FaceKey(const QString& strFace) {
    QString str = strFace.normalized(QString::NormalizationForm_KC).toCaseFolded();
    str.remove(QLatin1Char(' '));
    str.remove(QLatin1Char('\t'));
    return str;
}

const QHash<QString, QString>& SubstitutionTable() {
    static const QHash<QString, QString> s_table = [] {
        const struct {
            const char* pszFace;
            const QString* pFamily;
        } entries[] = {
            {"FixedSys", &kGothic},
            {"System", &kGothic},
            {"Terminal", &kGothic},
            {"ＭＳ 明朝", &kMincho},
            {"MS Mincho", &kMincho},
            {"ＭＳ Ｐ明朝", &kPMincho},
            {"MS PMincho", &kPMincho},
            {"ＭＳ ゴシック", &kGothic},
            {"MS Gothic", &kGothic},
            {"ＭＳ Ｐゴシック", &kPGothic},
            {"MS PGothic", &kPGothic},
            {"ＭＳ ＵＩ ゴシック", &kPGothic},
            {"MS UI Gothic", &kPGothic},
            // The IPA fonts by either of their names, so that one face is one family in every
            // locale.
            {"IPAGothic", &kGothic},
            {"IPAPGothic", &kPGothic},
            {"IPAMincho", &kMincho},
            {"IPAPMincho", &kPMincho},
            {"IPAゴシック", &kGothic},
            {"IPA Pゴシック", &kPGothic},
            {"IPA明朝", &kMincho},
            {"IPA P明朝", &kPMincho},
        };
        QHash<QString, QString> table;
        for (const auto& entry : entries)
            table.insert(FaceKey(QString::fromUtf8(entry.pszFace)), *entry.pFamily);
        return table;
    }();
    return s_table;
}

// Installed families by their case-folded name; "Nimbus Sans [urw]" is also "nimbus sans".
const QHash<QString, QString>& InstalledFamilies() {
    static const QHash<QString, QString> s_families = [] {
        QHash<QString, QString> families;
        const QStringList list = QFontDatabase::families();
        for (const QString& strFamily : list) {
            families.insert(strFamily.toCaseFolded(), strFamily);
            const qsizetype nBracket = strFamily.indexOf(QLatin1String(" ["));
            if (nBracket > 0)
                families.insert(strFamily.left(nBracket).toCaseFolded(), strFamily);
        }
        return families;
    }();
    return s_families;
}

QString FallbackFamily(BYTE nPitchAndFamily) {
    const bool bFixed = (nPitchAndFamily & 0x03) == FIXED_PITCH;
    switch (nPitchAndFamily & 0xF0) {
    case FF_ROMAN:
        return bFixed ? kMincho : kPMincho;
    case FF_MODERN:
        return kGothic;
    default:
        return bFixed ? kGothic : kPGothic;
    }
}

// Whether strFamily, by any of its names, is one of faces.
bool IsFamilyOf(const QString& strFamily, std::initializer_list<const QString*> faces) {
    const QString strInstalled = FontMapper::InstalledFamily(strFamily);
    return std::any_of(faces.begin(), faces.end(), [&](const QString* pFace) {
        return strFamily == *pFace ||
               (!strInstalled.isEmpty() && strInstalled == FontMapper::InstalledFamily(*pFace));
    });
}

bool IsIpaFamily(const QString& strFamily) {
    return IsFamilyOf(strFamily, {&kGothic, &kPGothic, &kMincho, &kPMincho});
}

// Widgets that show a mapped face (the font dialog's sample, dialog texts) fall back as drawing
// does, not to whichever font fontconfig ranks first (DejaVu's black-and-white emoji). By both
// names: the font database is not up yet, and a widget may name either.
void InstallSubstitutions() {
    const struct {
        const QString* pLatin;
        const char* pszJapanese;
        bool bSerif;
    } faces[] = {
        {&kGothic, "IPAゴシック", false},
        {&kPGothic, "IPA Pゴシック", false},
        {&kMincho, "IPA明朝", true},
        {&kPMincho, "IPA P明朝", true},
    };
    for (const auto& face : faces) {
        QStringList fallbacks;
        if (face.bSerif)
            fallbacks << kSerifFallback;
        fallbacks << kSansFallback << kEmojiFallback;
        QFont::insertSubstitutions(*face.pLatin, fallbacks);
        QFont::insertSubstitutions(QString::fromUtf8(face.pszJapanese), fallbacks);
    }
}
Q_COREAPP_STARTUP_FUNCTION(InstallSubstitutions)

int QtWeight(int nWeight) {
    if (nWeight <= 0)
        return QFont::Normal;
    return qBound(int(QFont::Thin), nWeight, int(QFont::Black));
}

// The font without stretch; lfWidth is applied relative to its average character width.
QFont NaturalReferenceFont(const LOGFONT& lf) {
    const QString strFamily = FontMapper::ResolveFamily(lf);
    QStringList families{strFamily};
    // Japanese text always comes from an IPA face, whichever Latin face was asked for.
    if (!IsIpaFamily(strFamily))
        families.append(FallbackFamily(lf.lfPitchAndFamily));
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(FontMapper::kReferencePixelSize);
    font.setWeight(QFont::Weight(QtWeight(lf.lfWeight)));
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    font.setHintingPreference(QFont::PreferNoHinting);
    // Text output places glyphs by their advances alone.
    font.setKerning(false);
    return font;
}

// Whether each character of str is in one of the families, with no fallback.
bool FamiliesDraw(const QStringList& families, QStringView str) {
    for (const char32_t c : str.toUcs4()) {
        if (GlyphCoverage::NeedsNoGlyph(c))
            continue;
        if (std::none_of(families.begin(), families.end(), [&](const QString& strFamily) {
                return GlyphCoverage::FaceHasGlyph(strFamily, c);
            }))
            return false;
    }
    return true;
}

// Which face draws a grapheme cluster: -1 for the reference font's own families (and for
// what no face has, which the reference font's fallback then looks for), else an index into
// fallbacks. Emoji presentation (U+FE0F) asks for the colour face first, text presentation
// (U+FE0E) for it last.
int ClusterFace(QStringView strCluster, const QStringList& primary, const QStringList& fallbacks) {
    const bool bEmoji = strCluster.contains(QChar(0xFE0F));
    const bool bText = strCluster.contains(QChar(0xFE0E));
    auto find = [&](auto fnWanted) {
        for (int i = 0; i < fallbacks.size(); ++i) {
            if (fnWanted(GlyphCoverage::IsColorFace(fallbacks[i])) &&
                GlyphCoverage::FaceDraws(fallbacks[i], strCluster))
                return i;
        }
        return -1;
    };
    int nFace = -1;
    if (bEmoji && (nFace = find([](bool bColor) { return bColor; })) >= 0)
        return nFace;
    if (FamiliesDraw(primary, strCluster))
        return -1;
    if ((nFace = find([&](bool bColor) { return !bText || !bColor; })) >= 0)
        return nFace;
    return bText ? find([](bool bColor) { return bColor; }) : -1;
}

// str in the pieces that fontRef and the fallback faces draw (see TextRuns), their advances
// not yet measured.
QList<FontMapper::CTextRun> SplitRuns(const QFont& fontRef, const QString& str) {
    const QStringList primary = fontRef.families();
    if (!str.contains(QChar(0xFE0F)) && FamiliesDraw(primary, str)) {
        FontMapper::CTextRun run;
        run.strText = str;
        run.font = fontRef;
        return {run};
    }

    QStringList fallbacks = FontMapper::FallbackFamilies(primary.last());
    fallbacks.removeIf([&](const QString& strFamily) { return primary.contains(strFamily); });
    QList<int> faces;
    QStringList pieces;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, str);
    qsizetype nStart = 0;
    for (qsizetype nEnd = finder.toNextBoundary(); nEnd != -1; nEnd = finder.toNextBoundary()) {
        const QStringView strCluster = QStringView(str).mid(nStart, nEnd - nStart);
        nStart = nEnd;
        const int nFace = ClusterFace(strCluster, primary, fallbacks);
        if (!faces.isEmpty() && faces.last() == nFace) {
            pieces.last() += strCluster;
        } else {
            faces.append(nFace);
            pieces.append(strCluster.toString());
        }
    }

    QList<FontMapper::CTextRun> runs;
    for (int i = 0; i < faces.size(); ++i) {
        FontMapper::CTextRun run;
        run.strText = pieces[i];
        run.font = fontRef;
        if (faces[i] >= 0) {
            const QString& strFamily = fallbacks[faces[i]];
            run.font.setFamilies({strFamily});
            // The face was chosen for having every glyph; Qt's per-glyph fallback would tear
            // emoji sequences apart at their variation selectors.
            run.font.setStyleStrategy(QFont::NoFontMerging);
            run.bColor = GlyphCoverage::IsColorFace(strFamily);
        }
        runs.append(run);
    }
    return runs;
}

// The heaviest weight a family really has (Qt reports a synthesised bold as if it were one).
int HeaviestWeight(const QString& strFamily) {
    // Each thread keeps its own fonts and what it found out about them: Qt's font engines are
    // the thread's that made them, and pages are drawn on several threads at once.
    static thread_local QHash<QString, int> s_cache;
    const auto it = s_cache.constFind(strFamily);
    if (it != s_cache.constEnd())
        return *it;
    int nHeaviest = 0;
    for (const QString& strStyle : QFontDatabase::styles(strFamily))
        nHeaviest = std::max(nHeaviest, QFontDatabase::weight(strFamily, strStyle));
    s_cache.insert(strFamily, nHeaviest);
    return nHeaviest;
}

// What a LOGFONT maps to, at the reference size.
struct CFontEntry {
    QFont font;
    double dScale = 1;
    double dAscent = 0;
    double dDescent = 0;
};

double ComputeReferenceScale(const LOGFONT& lf) {
    if (lf.lfHeight < 0)
        return -double(lf.lfHeight) / FontMapper::kReferencePixelSize;
    if (lf.lfHeight == 0)
        return kDefaultEmUnits / FontMapper::kReferencePixelSize;
    const QFontMetricsF fm(NaturalReferenceFont(lf));
    const double dCell = fm.ascent() + fm.descent();
    return dCell > 0 ? lf.lfHeight / dCell : double(lf.lfHeight) / FontMapper::kReferencePixelSize;
}

CFontEntry MakeFontEntry(const LOGFONT& lf) {
    CFontEntry entry;
    entry.font = NaturalReferenceFont(lf);
    entry.dScale = ComputeReferenceScale(lf);
    if (lf.lfWidth != 0) {
        const double dAverage = QFontMetricsF(entry.font).averageCharWidth() * entry.dScale;
        if (dAverage > 0) {
            const double dStretch = std::round(100.0 * std::abs(double(lf.lfWidth)) / dAverage);
            entry.font.setStretch(int(qBound(1.0, dStretch, 4000.0)));
        }
    }
    const QFontMetricsF fm(entry.font);
    entry.dAscent = fm.ascent();
    entry.dDescent = fm.descent();
    return entry;
}

// The reference font is the same for every card of a title; a font kept alive also keeps
// Qt's font engines for it, which would otherwise be made again.
CFontEntry CachedFont(const LOGFONT& lf) {
    static thread_local CLruCache<LOGFONT, CFontEntry> s_fonts(64);
    if (const CFontEntry* pEntry = s_fonts.Find(lf))
        return *pEntry;
    return s_fonts.Insert(lf, MakeFontEntry(lf));
}

std::atomic<qint64> g_nShaped{0};

FontMapper::CTextLayout MakeLayout(const LOGFONT& lf, const QString& str) {
    g_nShaped.fetch_add(1, std::memory_order_relaxed);
    const CFontEntry entry = CachedFont(lf);
    const QFont& fontRef = entry.font;
    FontMapper::CTextLayout layout;
    layout.font = entry.font;
    layout.dScale = entry.dScale;
    layout.dAscent = entry.dAscent;
    layout.dDescent = entry.dDescent;
    layout.runs = SplitRuns(fontRef, str);
    layout.bOwnLines = layout.runs.size() > 1 && (fontRef.underline() || fontRef.strikeOut());
    const int nWeight = lf.lfWeight > 0 ? lf.lfWeight : 400;
    for (FontMapper::CTextRun& run : layout.runs) {
        if (layout.bOwnLines) {
            run.font.setUnderline(false);
            run.font.setStrikeOut(false);
        }
        // Qt draws a font's lines from the text; glyphs alone would lose them. Their glyphs
        // are still known, for the text of a PDF.
        run.bFromText = run.font.underline() || run.font.strikeOut();
        if (!run.bColor && !PlainShaping::Layout(run.strText, run.font, &run.glyphs, &run.dAdvance))
            run.glyphs = PlainShaping::ShapeLine(run.strText, run.font, &run.dAdvance);
        if (run.bColor || run.bFromText || layout.bOwnLines)
            run.dAdvance = QFontMetricsF(run.font).horizontalAdvance(run.strText);
        layout.dAdvance += run.dAdvance;
        // The IPA faces have no bold: the outlines are emboldened as the Windows font mapper
        // does, without changing the advance, so that measuring stays device-independent.
        if (!run.bColor && nWeight >= 600 &&
            HeaviestWeight(QFontInfo(run.font).family()) < nWeight - 150)
            run.pathBold.addText(QPointF(0, 0), run.font, run.strText);
    }
    return layout;
}

std::function<QSizeF(const LOGFONT&, const QString&)>& ThreadMeasurer() {
    static thread_local std::function<QSizeF(const LOGFONT&, const QString&)> t_fnMeasure;
    return t_fnMeasure;
}

} // namespace

namespace FontMapper {

QStringList FallbackFamilies(const QString& strFamily) {
    if (IsFamilyOf(strFamily, {&kMincho, &kPMincho}))
        return {kSerifFallback, kSansFallback, kEmojiFallback};
    if (IsFamilyOf(strFamily, {&kGothic, &kPGothic}))
        return {kSansFallback, kEmojiFallback};
    return {};
}

QString InstalledFamily(const QString& strName) {
    const QString strKey = strName.trimmed().toCaseFolded();
    if (strKey.isEmpty())
        return {};
    static thread_local QHash<QString, QString> s_cache;
    const auto it = s_cache.constFind(strKey);
    if (it != s_cache.constEnd())
        return *it;
    QString strFamily = InstalledFamilies().value(strKey);
    // Another of the font's names: the database resolves it to the family it lists. Exact
    // names only, as fontconfig would answer any name with some default face.
    if (strFamily.isEmpty() && QFontDatabase::hasFamily(strName.trimmed())) {
        QFont font;
        font.setFamilies({strName.trimmed()});
        font.setStyleStrategy(QFont::NoFontMerging);
        strFamily = QFontInfo(font).family();
    }
    return *s_cache.insert(strKey, strFamily);
}

QString ResolveFamily(const LOGFONT& lf) {
    const QString strKey = FaceKey(lf.lfFaceName);
    if (!strKey.isEmpty()) {
        const auto itSub = SubstitutionTable().constFind(strKey);
        if (itSub != SubstitutionTable().constEnd())
            return *itSub;
        const QString strInstalled = InstalledFamily(lf.lfFaceName);
        if (!strInstalled.isEmpty())
            return strInstalled;
    }
    return FallbackFamily(lf.lfPitchAndFamily);
}

double ReferenceScale(const LOGFONT& lf) {
    return CachedFont(lf).dScale;
}

QFont ReferenceFont(const LOGFONT& lf) {
    return CachedFont(lf).font;
}

QFont MakeFont(const LOGFONT& lf, double dPixelsPerUnit) {
    const CFontEntry entry = CachedFont(lf);
    QFont font = entry.font;
    const double dPixels = kReferencePixelSize * entry.dScale * dPixelsPerUnit;
    font.setPixelSize(qMax(1, int(std::lround(dPixels))));
    return font;
}

QList<CTextRun> TextRuns(const LOGFONT& lf, const QString& str) {
    return LayoutText(lf, str).runs;
}

CTextLayout LayoutText(const LOGFONT& lf, const QString& str) {
    // Room for every text of a sheet of two titles, with the serial numbers passing through.
    static thread_local CLruCache<CTextKey, CTextLayout> s_layouts(1024);
    const CTextKey key{lf, str};
    if (const CTextLayout* pLayout = s_layouts.Find(key))
        return *pLayout;
    return s_layouts.Insert(key, MakeLayout(lf, str));
}

QSizeF MeasureText(const LOGFONT& lf, const QString& str) {
    if (const auto& fnMeasure = ThreadMeasurer())
        return fnMeasure(lf, str);
    const CTextLayout layout = LayoutText(lf, str);
    return {layout.dAdvance * layout.dScale, (layout.dAscent + layout.dDescent) * layout.dScale};
}

qint64 ShapedTextCount() {
    return g_nShaped.load(std::memory_order_relaxed);
}

void SetThreadMeasurer(std::function<QSizeF(const LOGFONT&, const QString&)> fnMeasure) {
    ThreadMeasurer() = std::move(fnMeasure);
}

double Ascent(const LOGFONT& lf) {
    const CFontEntry entry = CachedFont(lf);
    return entry.dAscent * entry.dScale;
}

} // namespace FontMapper
