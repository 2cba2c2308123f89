#include "FontProfile.h"

#include "Cp932.h"
#include "ProfileKeys.h"
#include "ProfileStore.h"

#include <QStringList>

namespace {

constexpr int kFontNumbers = 14;

inline bool IsCSpace(char16_t c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// One "%d" of a scanf format: white space, an optional sign, decimal digits. The number is kept
// modulo 2^32, so every field takes the low bits of what was written, however long it is.
bool ScanNumber(const QString& str, qsizetype* pPos, quint32* pValue) {
    const char16_t* p = reinterpret_cast<const char16_t*>(str.constData());
    const qsizetype n = str.size();
    qsizetype i = *pPos;
    while (i < n && IsCSpace(p[i]))
        ++i;
    bool bNegative = false;
    if (i < n && (p[i] == '+' || p[i] == '-')) {
        bNegative = p[i] == '-';
        ++i;
    }
    if (i >= n || p[i] < '0' || p[i] > '9')
        return false;
    quint32 nValue = 0;
    for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i)
        nValue = nValue * 10u + quint32(p[i] - '0');
    *pValue = bNegative ? 0u - nValue : nValue;
    *pPos = i;
    return true;
}

} // namespace

QString CFontProfile::FormatFont(const LOGFONT& lf, COLORREF color) {
    const QList<int> numbers = {lf.lfHeight,         lf.lfWidth,         lf.lfEscapement,
                                lf.lfOrientation,    lf.lfWeight,        lf.lfItalic,
                                lf.lfUnderline,      lf.lfStrikeOut,     lf.lfCharSet,
                                lf.lfOutPrecision,   lf.lfClipPrecision, lf.lfQuality,
                                lf.lfPitchAndFamily, qint32(color)};
    QString str;
    for (int n : numbers) {
        if (!str.isEmpty())
            str += u' ';
        str += QString::number(n);
    }
    return str;
}

int CFontProfile::ParseFont(const QString& strText, LOGFONT* pLogFont, COLORREF* pColor) {
    // The 16-bit fields take the low 16 bits, as the byte fields take their low 8: a field that
    // was written out of range reads back as the same bits a narrower store would keep.
    std::int16_t* const shorts[] = {&pLogFont->lfHeight, &pLogFont->lfWidth,
                                    &pLogFont->lfEscapement, &pLogFont->lfOrientation,
                                    &pLogFont->lfWeight};
    BYTE* const bytes[] = {&pLogFont->lfItalic,       &pLogFont->lfUnderline,
                           &pLogFont->lfStrikeOut,    &pLogFont->lfCharSet,
                           &pLogFont->lfOutPrecision, &pLogFont->lfClipPrecision,
                           &pLogFont->lfQuality,      &pLogFont->lfPitchAndFamily};
    qsizetype nPos = 0;
    int nRead = 0;
    for (; nRead < kFontNumbers; ++nRead) {
        quint32 nValue = 0;
        if (!ScanNumber(strText, &nPos, &nValue))
            break;
        if (nRead < 5)
            *shorts[nRead] = std::int16_t(quint16(nValue));
        else if (nRead < 13)
            *bytes[nRead - 5] = BYTE(nValue);
        else
            *pColor = COLORREF(nValue);
    }
    return nRead;
}

int CFontProfile::ReadFont(const QString& strSection, const QString& strItem, LOGFONT* pLogFont,
                           COLORREF* pColor) {
    return ReadFont(GetAppProfile(), strSection, strItem, pLogFont, pColor);
}

int CFontProfile::ReadFont(CProfileStore& profile, const QString& strSection,
                           const QString& strItem, LOGFONT* pLogFont, COLORREF* pColor) {
    using namespace ProfileKeys;
    const QString strFont = profile.GetProfileString(strSection, kItemFontKey.ForItem(strItem),
                                                     kItemFontKey.strDefault);
    if (strFont.isEmpty())
        return 0;
    const QString strFace = profile.GetProfileString(strSection, kItemFontFaceKey.ForItem(strItem),
                                                     kItemFontFaceKey.strDefault);
    // Fields after the last number keep what the caller had in them.
    ParseFont(strFont, pLogFont, pColor);
    pLogFont->lfFaceName = Cp932::Truncate(strFace, LF_FACESIZE_BYTES);
    return 1;
}

int CFontProfile::WriteFont(const QString& strSection, const QString& strItem,
                            const LOGFONT* pLogFont, const COLORREF* pColor) {
    CProfileStore& profile = GetAppProfile();
    // A failed first write is reported and not followed by a second one that would hide why.
    if (!profile.WriteProfileString(strSection, ProfileKeys::kItemFontKey.ForItem(strItem),
                                    FormatFont(*pLogFont, *pColor)))
        return 0;
    if (!profile.WriteProfileString(strSection, ProfileKeys::kItemFontFaceKey.ForItem(strItem),
                                    pLogFont->lfFaceName))
        return 0;
    return 1;
}
