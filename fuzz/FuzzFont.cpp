// The font text form: read as scanf("%d" x13 " %ld") reads it (checked against glibc's sscanf
// wherever no number overflows), fields after the last number untouched, and written fonts read
// back the same. Face names are cut to whole characters within LOGFONT's 31 bytes.
#include "FuzzCommon.h"
#include "settings/Cp932.h"
#include "settings/FontProfile.h"

#include <QStringList>

#include <cstdio>
#include <cstring>

namespace {

// The thirteen font numbers in the order of the text, then the colour, widened to long so that one
// loop can compare fields of different types.
struct CFields {
    long values[14] = {};
};

CFields FieldsOf(const LOGFONT& lf, COLORREF color) {
    return {{lf.lfHeight, lf.lfWidth, lf.lfEscapement, lf.lfOrientation, lf.lfWeight, lf.lfItalic,
             lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision, lf.lfClipPrecision,
             lf.lfQuality, lf.lfPitchAndFamily, long(color)}};
}

// Each value differs from the others and fits its field, 16 bits for the first five and a byte for
// the rest, so a field that was overwritten or mixed up with another shows.
LOGFONT Sentinel() {
    LOGFONT lf;
    lf.lfHeight = -1111;
    lf.lfWidth = 2222;
    lf.lfEscapement = -3333;
    lf.lfOrientation = 4444;
    lf.lfWeight = -5555;
    lf.lfItalic = 66;
    lf.lfUnderline = 77;
    lf.lfStrikeOut = 88;
    lf.lfCharSet = 99;
    lf.lfOutPrecision = 111;
    lf.lfClipPrecision = 122;
    lf.lfQuality = 133;
    lf.lfPitchAndFamily = 144;
    return lf;
}

// Nine digits, at most 999999999, fit an int; ten may not, and sscanf's result is undefined then.
// Leading zeros count too, which only skips some harmless inputs.
bool NoLongDigitRun(const QByteArray& bytes) {
    int nRun = 0;
    for (const char c : bytes) {
        nRun = c >= '0' && c <= '9' ? nRun + 1 : 0;
        if (nRun > 9)
            return false;
    }
    return true;
}

QString Show(const CFields& f, int n) {
    QString str;
    for (int i = 0; i < n; ++i)
        str += QString::number(f.values[i]) + u' ';
    return str;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    FuzzInitApp(false);
    const QByteArray bytes(reinterpret_cast<const char*>(pData), qsizetype(nSize));
    const QString strText = QString::fromUtf8(bytes);

    LOGFONT lf = Sentinel();
    const COLORREF colorSentinel = 0xA5A5A5A5u;
    COLORREF color = colorSentinel;
    const int nRead = CFontProfile::ParseFont(strText, &lf, &color);
    FuzzCheck(nRead >= 0 && nRead <= 14, "count out of range", QString::number(nRead));
    const CFields got = FieldsOf(lf, color);
    const CFields untouched = FieldsOf(Sentinel(), colorSentinel);
    // With three numbers read, fields 3 to 13 must still hold their sentinels, the colour
    // included.
    for (int i = nRead; i < 14; ++i)
        FuzzCheck(got.values[i] == untouched.values[i], "a field after the last number changed",
                  QString::number(i));

    if (NoLongDigitRun(bytes)) {
        // The text up to its first NUL, as C sees it.
        const QByteArray c = QByteArray(
            bytes.constData(), qsizetype(strnlen(bytes.constData(), size_t(bytes.size()))));
        int n[13] = {};
        long nColor = 0;
        int nScanned = std::sscanf(c.constData(), "%d %d %d %d %d %d %d %d %d %d %d %d %d %ld",
                                   &n[0], &n[1], &n[2], &n[3], &n[4], &n[5], &n[6], &n[7], &n[8],
                                   &n[9], &n[10], &n[11], &n[12], &nColor);
        // sscanf returns EOF, a negative number, when the text ends before the first number.
        // ParseFont's count is at least 0, so the two are brought level here.
        if (nScanned < 0)
            nScanned = 0;
        CFields want;
        // sscanf fills whole ints, which are narrowed here as the fields are: 70000 as the first
        // number becomes 4464, and 300 as the sixth becomes 44. Numbers that were not read stay 0
        // and are not compared.
        for (int i = 0; i < 13; ++i)
            want.values[i] = i < 5 ? long(std::int16_t(n[i])) : long(std::uint8_t(n[i]));
        want.values[13] = long(COLORREF(nColor));
        const QString strDetail = FuzzEscape(bytes) + "\nsscanf: " + Show(want, nScanned) +
                                  "\nParseFont: " + Show(got, nRead);
        // The counts are compared first, so that the loop below can use nRead for both sides.
        FuzzCheck(nScanned == nRead, "not as many numbers as sscanf reads", strDetail);
        for (int i = 0; i < nRead; ++i)
            FuzzCheck(got.values[i] == want.values[i], "a number differs from sscanf's", strDetail);
    }

    // What is written reads back, whatever the fields hold.
    const QString strFormatted = CFontProfile::FormatFont(lf, color);
    // split() keeps empty parts, so a doubled, leading or trailing space would make fifteen and
    // fail.
    FuzzCheck(strFormatted.split(u' ').size() == 14, "not fourteen numbers", strFormatted);
    LOGFONT lfBack;
    COLORREF colorBack = 0;
    FuzzCheck(CFontProfile::ParseFont(strFormatted, &lfBack, &colorBack) == 14,
              "a written font does not read as fourteen numbers", strFormatted);
    // Compared with the fields as ParseFont left them, part parsed and part sentinel. They are
    // already narrowed, so the round trip must be exact.
    const CFields back = FieldsOf(lfBack, colorBack);
    for (int i = 0; i < 14; ++i)
        FuzzCheck(back.values[i] == got.values[i], "a written font reads back otherwise",
                  strFormatted);

    // The face name as ReadFont stores it.
    const QString strFace = Cp932::Truncate(strText, LF_FACESIZE_BYTES);
    // The start must match and the length must fit: sixteen two-byte characters make 32 bytes, so
    // no more than fifteen may stay.
    FuzzCheck(strText.startsWith(strFace) && Cp932::ByteLength(strFace) <= LF_FACESIZE_BYTES,
              "a face name is not cut to its first whole characters", FuzzEscape(strText));
    // Without this check a cut that went too far, even to an empty name, would pass the one above.
    if (Cp932::ByteLength(strText) <= LF_FACESIZE_BYTES)
        FuzzCheck(strFace == strText, "a short face name was cut", FuzzEscape(strText));
    return 0;
}
