#include "platform/FontMapper.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QStringList>
#include <cmath>

namespace {

const QString kGothic = QStringLiteral("IPAGothic");
const QString kPGothic = QStringLiteral("IPAPGothic");
const QString kMincho = QStringLiteral("IPAMincho");
const QString kPMincho = QStringLiteral("IPAPMincho");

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

} // namespace

namespace FontMapper {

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
    return {fm.horizontalAdvance(str) * dScale, (fm.ascent() + fm.descent()) * dScale};
}

double Ascent(const LOGFONT& lf) {
    return QFontMetricsF(ReferenceFont(lf)).ascent() * ReferenceScale(lf);
}

} // namespace FontMapper
