#include "platform/FontMapper.h"

#include "platform/GlyphCoverage.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QStringList>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

namespace {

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
            // The IPA fonts' own Japanese names, which fontconfig knows but Qt does not list.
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

bool IsIpaFamily(const QString& strFamily) {
    return strFamily == kGothic || strFamily == kPGothic || strFamily == kMincho ||
           strFamily == kPMincho;
}

// Widgets that show a mapped face (the font dialog's sample, dialog texts) fall back as drawing
// does, not to whichever font fontconfig ranks first (DejaVu's black-and-white emoji).
void InstallSubstitutions() {
    for (const QString* pFamily : {&kGothic, &kPGothic, &kMincho, &kPMincho})
        QFont::insertSubstitutions(*pFamily, FontMapper::FallbackFamilies(*pFamily));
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

} // namespace

namespace FontMapper {

QStringList FallbackFamilies(const QString& strFamily) {
    if (strFamily == kMincho || strFamily == kPMincho)
        return {kSerifFallback, kSansFallback, kEmojiFallback};
    if (strFamily == kGothic || strFamily == kPGothic)
        return {kSansFallback, kEmojiFallback};
    return {};
}

QList<CTextRun> TextRuns(const LOGFONT& lf, const QString& str) {
    const QFont fontRef = ReferenceFont(lf);
    const QStringList primary = fontRef.families();
    if (!str.contains(QChar(0xFE0F)) && FamiliesDraw(primary, str))
        return {{str, fontRef, QFontMetricsF(fontRef).horizontalAdvance(str), false}};

    QStringList fallbacks = FallbackFamilies(primary.last());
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

    QList<CTextRun> runs;
    for (int i = 0; i < faces.size(); ++i) {
        CTextRun run{pieces[i], fontRef, 0, false};
        if (faces[i] >= 0) {
            const QString& strFamily = fallbacks[faces[i]];
            run.font.setFamilies({strFamily});
            // The face was chosen for having every glyph; Qt's per-glyph fallback would tear
            // emoji sequences apart at their variation selectors.
            run.font.setStyleStrategy(QFont::NoFontMerging);
            run.bColor = GlyphCoverage::IsColorFace(strFamily);
        }
        run.dAdvance = QFontMetricsF(run.font).horizontalAdvance(run.strText);
        runs.append(run);
    }
    return runs;
}

QString ResolveFamily(const LOGFONT& lf) {
    const QString strKey = FaceKey(lf.lfFaceName);
    if (!strKey.isEmpty()) {
        const auto itSub = SubstitutionTable().constFind(strKey);
        if (itSub != SubstitutionTable().constEnd())
            return *itSub;
        // Exact names only: fontconfig would answer any name with some default face.
        const auto itInstalled =
            InstalledFamilies().constFind(lf.lfFaceName.trimmed().toCaseFolded());
        if (itInstalled != InstalledFamilies().constEnd())
            return *itInstalled;
    }
    return FallbackFamily(lf.lfPitchAndFamily);
}

double ReferenceScale(const LOGFONT& lf) {
    if (lf.lfHeight < 0)
        return -double(lf.lfHeight) / kReferencePixelSize;
    if (lf.lfHeight == 0)
        return kDefaultEmUnits / kReferencePixelSize;
    const QFontMetricsF fm(NaturalReferenceFont(lf));
    const double dCell = fm.ascent() + fm.descent();
    return dCell > 0 ? lf.lfHeight / dCell : double(lf.lfHeight) / kReferencePixelSize;
}

QFont ReferenceFont(const LOGFONT& lf) {
    QFont font = NaturalReferenceFont(lf);
    if (lf.lfWidth != 0) {
        const double dAverage = QFontMetricsF(font).averageCharWidth() * ReferenceScale(lf);
        if (dAverage > 0) {
            const double dStretch = std::round(100.0 * std::abs(double(lf.lfWidth)) / dAverage);
            font.setStretch(int(qBound(1.0, dStretch, 4000.0)));
        }
    }
    return font;
}

QFont MakeFont(const LOGFONT& lf, double dPixelsPerUnit) {
    QFont font = ReferenceFont(lf);
    const double dPixels = kReferencePixelSize * ReferenceScale(lf) * dPixelsPerUnit;
    font.setPixelSize(qMax(1, int(std::lround(dPixels))));
    return font;
}

QSizeF MeasureText(const LOGFONT& lf, const QString& str) {
    const QFontMetricsF fm(ReferenceFont(lf));
    const double dScale = ReferenceScale(lf);
    double dAdvance = 0;
    for (const CTextRun& run : TextRuns(lf, str))
        dAdvance += run.dAdvance;
    return {dAdvance * dScale, (fm.ascent() + fm.descent()) * dScale};
}

double Ascent(const LOGFONT& lf) {
    return QFontMetricsF(ReferenceFont(lf)).ascent() * ReferenceScale(lf);
}

} // namespace FontMapper
