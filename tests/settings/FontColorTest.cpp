/*
 * Checks how fonts and colours turn into profile text and back. The parsers are tested on their
 * own with tables, and the Read and Write methods through the application's profile, which a
 * CTempProfile has to set up before the first call. Most reads go into variables prefilled with
 * odd sentinel values, so that a field the code should have left alone can be told from one it
 * set. Numbers too large for their field are cut to its low bits in a font but clamped in a
 * colour.
 */
#include "TempProfile.h"
#include "settings/ColorProfile.h"
#include "settings/FontProfile.h"
#include "settings/ProfileStore.h"

#include "ProfileTestUtil.h"

#include <array>
#include <gtest/gtest.h>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

QString U(const char16_t* psz) {
    return QString::fromUtf16(psz);
}

// Outside the range of every font field and of COLORREF, which is why the tables hold qint64: no
// real value can be taken for it.
constexpr qint64 K = std::numeric_limits<qint64>::min(); // the field keeps what it had
// No table expects this colour as a result, so finding it means that nothing was written.
constexpr COLORREF kSentinelColor = 0xDEADBEEF;

// Each number differs from the others and fits its field, so a value that lands in the wrong field
// shows up.
LOGFONT SentinelFont() {
    LOGFONT lf;
    lf.lfHeight = 1111;
    lf.lfWidth = 2222;
    lf.lfEscapement = 3333;
    lf.lfOrientation = 4444;
    lf.lfWeight = 5555;
    lf.lfItalic = 0xA1;
    lf.lfUnderline = 0xA2;
    lf.lfStrikeOut = 0xA3;
    lf.lfCharSet = 0xA4;
    lf.lfOutPrecision = 0xA5;
    lf.lfClipPrecision = 0xA6;
    lf.lfQuality = 0xA7;
    lf.lfPitchAndFamily = 0xA8;
    lf.lfFaceName = "Keep";
    return lf;
}

// The sentinel font with the given fields (K: untouched) put in.
void Expected(const std::array<qint64, 14>& fields, LOGFONT* pLf, COLORREF* pColor) {
    *pLf = SentinelFont();
    *pColor = kSentinelColor;
    // The arrays follow the order of the numbers in the text: 0 to 4 are the 16-bit fields, 5 to
    // 12 the bytes and 13 the colour. A change of that order has to be made here too.
    std::int16_t* shorts[] = {&pLf->lfHeight, &pLf->lfWidth, &pLf->lfEscapement,
                              &pLf->lfOrientation, &pLf->lfWeight};
    BYTE* bytes[] = {&pLf->lfItalic,  &pLf->lfUnderline,     &pLf->lfStrikeOut,
                     &pLf->lfCharSet, &pLf->lfOutPrecision,  &pLf->lfClipPrecision,
                     &pLf->lfQuality, &pLf->lfPitchAndFamily};
    for (int i = 0; i < 14; ++i) {
        if (fields[size_t(i)] == K)
            continue;
        // The tables already hold the narrowed values, so these casts lose nothing; 300 in a byte
        // field is listed as 44.
        if (i < 5)
            *shorts[i] = std::int16_t(fields[size_t(i)]);
        else if (i < 13)
            *bytes[i - 5] = BYTE(fields[size_t(i)]);
        else
            *pColor = COLORREF(fields[size_t(i)]);
    }
}

struct CParseCase {
    const char* pszText;
    // The number of fields converted, as sscanf would return it: at most 14, and whatever follows
    // in the text is ignored.
    int nRead;
    std::array<qint64, 14> fields;
};

TEST(SettingsFontProfile, ParsesLikeScanf) {
    // Large numbers wrap to the width of their field: 70000 - 65536 = 4464, and 65535 is -1 in 16
    // bits. 99999999999 is 0x174876E7FF, so a byte gets FF = 255, the height E7FF = -6145 and the
    // colour 4876E7FF = 1215752191.
    const CParseCase cases[] = {
        {"-13 0 0 0 400 0 0 0 128 1 2 1 1 0 0 0",
         14,
         {-13, 0, 0, 0, 400, 0, 0, 0, 128, 1, 2, 1, 1, 0}},
        {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16",
         14,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {"0 0 0 0 400 300 0 0 128 1 2 1 1 0", 14, {0, 0, 0, 0, 400, 44, 0, 0, 128, 1, 2, 1, 1, 0}},
        {"-16 0 0 0 700", 5, {-16, 0, 0, 0, 700, K, K, K, K, K, K, K, K, K}},
        {"12 x 5", 1, {12, K, K, K, K, K, K, K, K, K, K, K, K, K}},
        {"", 0, {K, K, K, K, K, K, K, K, K, K, K, K, K, K}},
        {"- 5", 0, {K, K, K, K, K, K, K, K, K, K, K, K, K, K}},
        {"５", 0, {K, K, K, K, K, K, K, K, K, K, K, K, K, K}},
        {"0 0 0 0 0 0 0 0 0 0 0 0 0 -1", 14, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFF}},
        {"70000 -70000 32768 -32769 65535",
         5,
         {4464, -4464, -32768, 32767, -1, K, K, K, K, K, K, K, K, K}},
        {"+5 -0 1,2", 3, {5, 0, 1, K, K, K, K, K, K, K, K, K, K, K}},
        {"  7\t8\r\n9\v10\f11", 5, {7, 8, 9, 10, 11, K, K, K, K, K, K, K, K, K}},
        {"99999999999 0 0 0 0 99999999999 0 0 0 0 0 0 0 99999999999",
         14,
         {-6145, 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 1215752191}},
        {"1 -2 256 -1 0 -1 257 511 0 0 0 0 0 4294967295",
         14,
         {1, -2, 256, -1, 0, 255, 1, 255, 0, 0, 0, 0, 0, 0xFFFFFFFF}},
        {"1 2 3 4 5 6 7 8 9 10 11 12 13 16711680 junk",
         14,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16711680}},
    };
    // Reading stops at the first thing that is not a number, and the fields after it keep their
    // values: "12 x 5" sets the height only, "+5 -0 1,2" ends at the comma after three. A sign
    // needs its digit right behind it, and full-width digits are not digits.
    for (const CParseCase& c : cases) {
        SCOPED_TRACE(c.pszText);
        LOGFONT lf = SentinelFont();
        COLORREF color = kSentinelColor;
        EXPECT_EQ(CFontProfile::ParseFont(QString::fromUtf8(c.pszText), &lf, &color), c.nRead);
        LOGFONT lfExpected;
        COLORREF colorExpected = 0;
        Expected(c.fields, &lfExpected, &colorExpected);
        EXPECT_EQ(lf, lfExpected);
        EXPECT_EQ(color, colorExpected);
    }
}

struct CReadCase {
    const char* pszFontLine;     // nullptr: no "Font" key
    const char16_t* pszFaceLine; // nullptr: no "FontFace" key
    // 0 when the font line is there but empty or blank, and then the face is not taken over
    // either: "Arial" is ignored and "Keep" stays. Otherwise 1, even for "junk", from which no
    // field can be read.
    int nResult;
    std::array<qint64, 14> fields;
    const char16_t* pszFace;
};

TEST(SettingsFontProfile, ReadFont) {
    // A missing font line stands for the default font text, a missing face line for FixedSys, but
    // an empty face line gives an empty name. Names are cut to 31 bytes in code page 932, at a
    // character boundary: fifteen あ take 30 and a sixteenth would need 32, while "a" and fifteen あ
    // fit exactly. Key names match in either case.
    const CReadCase cases[] = {
        {nullptr, nullptr, 1, {-13, 0, 0, 0, 400, 0, 0, 0, 128, 1, 2, 1, 1, 0}, u"FixedSys"},
        {"NameFont=",
         u"NameFontFace=Arial",
         0,
         {K, K, K, K, K, K, K, K, K, K, K, K, K, K},
         u"Keep"},
        {"NameFont=   ", nullptr, 0, {K, K, K, K, K, K, K, K, K, K, K, K, K, K}, u"Keep"},
        {"NameFont=1 2 3", nullptr, 1, {1, 2, 3, K, K, K, K, K, K, K, K, K, K, K}, u"FixedSys"},
        {"namefont=-16 0 0 0 700 1 0 0 128 0 0 0 49 255",
         u"NAMEFONTFACE=ＭＳ 明朝",
         1,
         {-16, 0, 0, 0, 700, 1, 0, 0, 128, 0, 0, 0, 49, 255},
         u"ＭＳ 明朝"},
        {"NameFont=junk", u"NameFontFace=", 1, {K, K, K, K, K, K, K, K, K, K, K, K, K, K}, u""},
        {nullptr,
         u"NameFontFace=AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
         1,
         {-13, 0, 0, 0, 400, 0, 0, 0, 128, 1, 2, 1, 1, 0},
         u"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
        {nullptr,
         u"NameFontFace=ああああああああああああああああ",
         1,
         {-13, 0, 0, 0, 400, 0, 0, 0, 128, 1, 2, 1, 1, 0},
         u"あああああああああああああああ"},
        {nullptr,
         u"NameFontFace=aああああああああああああああああ",
         1,
         {-13, 0, 0, 0, 400, 0, 0, 0, 128, 1, 2, 1, 1, 0},
         u"aあああああああああああああああ"},
        {nullptr,
         u"NameFontFace=  Spaced Face  ",
         1,
         {-13, 0, 0, 0, 400, 0, 0, 0, 128, 1, 2, 1, 1, 0},
         u"Spaced Face"},
    };
    for (const CReadCase& c : cases) {
        SCOPED_TRACE(c.pszFontLine ? c.pszFontLine : "(no Font)");
        CTempProfile profile;
        QString strFile = "[Card]\r\n";
        if (c.pszFontLine)
            strFile += QString::fromUtf8(c.pszFontLine) + "\r\n";
        if (c.pszFaceLine)
            strFile += U(c.pszFaceLine) + "\r\n";
        // The file is UTF-8 with its byte order mark in front, not code page 932.
        profile.WriteBytes("\xEF\xBB\xBF" + strFile.toUtf8());
        LOGFONT lf = SentinelFont();
        COLORREF color = kSentinelColor;
        EXPECT_EQ(CFontProfile().ReadFont("Card", "Name", &lf, &color), c.nResult);
        LOGFONT lfExpected;
        COLORREF colorExpected = 0;
        Expected(c.fields, &lfExpected, &colorExpected);
        // Expected leaves the sentinel's face name, since the face is stored under a key of its
        // own.
        lfExpected.lfFaceName = U(c.pszFace);
        EXPECT_EQ(lf, lfExpected);
        EXPECT_EQ(color, colorExpected);
    }
}

TEST(SettingsFontProfile, WriteFontStoresTheTextFormAndReadsBack) {
    CTempProfile profile;
    LOGFONT lf;
    lf.lfHeight = -16;
    lf.lfWeight = 700;
    lf.lfItalic = 1;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    lf.lfPitchAndFamily = 49;
    lf.lfFaceName = U(u"ＭＳ 明朝");
    const COLORREF color = 255;
    // The name is a prefix: "氏名1" becomes the keys "氏名1Font" and "氏名1FontFace".
    EXPECT_EQ(CFontProfile().WriteFont(u"既定"_s, u"氏名1"_s, &lf, &color), 1);
    CProfileStore& store = GetAppProfile();
    // Weight 700 is the fifth number, italic the sixth, the character set 128 the ninth, pitch and
    // family 49 the thirteenth and the colour the last. Fields not set above are written as 0.
    EXPECT_EQ(store.GetProfileString(u"既定"_s, u"氏名1Font"_s, ""),
              "-16 0 0 0 700 1 0 0 128 0 0 0 49 255");
    EXPECT_EQ(store.GetProfileString(u"既定"_s, u"氏名1FontFace"_s, ""), U(u"ＭＳ 明朝"));
    LOGFONT lfBack;
    COLORREF colorBack = 0;
    EXPECT_EQ(CFontProfile().ReadFont(u"既定"_s, u"氏名1"_s, &lfBack, &colorBack), 1);
    EXPECT_EQ(lfBack, lf);
    EXPECT_EQ(colorBack, color);
}

struct CFormatCase {
    LOGFONT lf;
    COLORREF color;
    const char* pszText;
};

TEST(SettingsFontProfile, FormatFont) {
    LOGFONT lfBytes;
    lfBytes.lfItalic = 255;
    lfBytes.lfQuality = 200;
    lfBytes.lfHeight = -32768;
    lfBytes.lfWidth = 32767;
    // The 16-bit fields are written signed and the bytes unsigned. The colour is written as a
    // signed 32-bit number, so 0xFFFFFFFF becomes -1; RGB(1, 2, 3) is 1 + 2 * 256 + 3 * 65536 =
    // 197121.
    const CFormatCase cases[] = {
        {LOGFONT{}, RGB(0, 0, 255), "0 0 0 0 0 0 0 0 0 0 0 0 0 16711680"},
        {LOGFONT{}, 0xFFFFFFFF, "0 0 0 0 0 0 0 0 0 0 0 0 0 -1"},
        {LOGFONT{}, 0x80000000, "0 0 0 0 0 0 0 0 0 0 0 0 0 -2147483648"},
        {lfBytes, RGB(1, 2, 3), "-32768 32767 0 0 0 255 0 0 0 0 0 200 0 197121"},
    };
    for (const CFormatCase& c : cases) {
        SCOPED_TRACE(c.pszText);
        EXPECT_EQ(CFontProfile::FormatFont(c.lf, c.color), c.pszText);
        LOGFONT lf = c.lf;
        // The text form has no face name, so both fonts get the same one before they are compared.
        lf.lfFaceName = "x";
        COLORREF color = 0;
        LOGFONT lfBack;
        lfBack.lfFaceName = "x";
        // Reading the text back must restore all 14 values, also a colour written as a negative
        // number.
        EXPECT_EQ(CFontProfile::ParseFont(c.pszText, &lfBack, &color), 14);
        EXPECT_EQ(lfBack, lf);
        EXPECT_EQ(color, c.color);
    }
}

TEST(SettingsFontProfile, AFailedWriteReturnsZero) {
    CTempProfile profile;
    // A plain file where the path needs a directory makes the write fail for root as well, which a
    // missing permission would not.
    ASSERT_TRUE(WriteFileBytes(profile.Dir() + "/file", "x"));
    GetAppProfile().SetPath(profile.Dir() + "/file/zarvok.ini");
    LOGFONT lf;
    const COLORREF color = 0;
    EXPECT_EQ(CFontProfile().WriteFont("Card", "Name", &lf, &color), 0);
    EXPECT_EQ(CColorProfile().WriteColor("Card", "Col", &color), 0);
    EXPECT_FALSE(GetAppProfile().GetLastError().isEmpty());
}

struct CColorCase {
    const char16_t* pszText;
    COLORREF expected;
};

TEST(SettingsColorProfile, ParsesLikeStrtoulWithBaseZero) {
    // The prefix picks the base: "010" is octal 8, and "08" ends before the 8 and gives 0. A minus
    // wraps in 32 bits, so "-4294967295" is 1. Anything past 32 bits becomes 0xFFFFFFFF, with a
    // minus too; a plain strtoul with a 64-bit unsigned long would not stop there.
    const CColorCase cases[] = {
        {u"255", 255},
        {u"0x0000FF", 255},
        {u"0X1f", 31},
        {u"010", 8},
        {u"08", 0},
        {u"0", 0},
        {u"0x", 0},
        {u"0xg", 0},
        {u"", 0},
        {u"abc", 0},
        {u"-1", 0xFFFFFFFF},
        {u"-0x10", 0xFFFFFFF0},
        {u" \t\n16711680", 16711680},
        {u"+12", 12},
        {u"12abc", 12},
        {u"- 5", 0},
        {u"4294967295", 0xFFFFFFFF},
        {u"4294967296", 0xFFFFFFFF},
        {u"0x100000000", 0xFFFFFFFF},
        {u"99999999999999999999999", 0xFFFFFFFF},
        {u"-4294967295", 1},
        {u"-4294967296", 0xFFFFFFFF},
        {u"0xFFFFFFFF", 0xFFFFFFFF},
        {u"0777", 511},
        {u"１２", 0},
    };
    for (const CColorCase& c : cases) {
        SCOPED_TRACE(U(c.pszText).toStdString());
        EXPECT_EQ(CColorProfile::ParseColor(U(c.pszText)), c.expected);
    }
}

TEST(SettingsColorProfile, FormatsAsSignedDecimal) {
    EXPECT_EQ(CColorProfile::FormatColor(0), "0");
    EXPECT_EQ(CColorProfile::FormatColor(RGB(255, 0, 0)), "255");
    EXPECT_EQ(CColorProfile::FormatColor(RGB(0, 0, 255)), "16711680");
    // ParseColor turns the -1 back into 0xFFFFFFFF, as its minus wraps.
    EXPECT_EQ(CColorProfile::FormatColor(0xFFFFFFFF), "-1");
    EXPECT_EQ(CColorProfile::FormatColor(0x80000000), "-2147483648");
}

struct CReadColorCase {
    const char* pszLine; // nullptr: the key is absent
    COLORREF expected;
};

TEST(SettingsColorProfile, ReadColor) {
    // The default colour is for an absent key only. A key that is there but empty, or holds no
    // number such as "red", gives 0, which is black.
    const CReadColorCase cases[] = {
        {nullptr, RGB(10, 20, 30)}, {"Hojosen=0x0000FF", 255},
        {"Hojosen=010", 8},         {"Hojosen=", 0},
        {"hojosen=\"\"", 0},        {"Hojosen=16711680", RGB(0, 0, 255)},
        {"Hojosen=red", 0},
    };
    for (const CReadColorCase& c : cases) {
        SCOPED_TRACE(c.pszLine ? c.pszLine : "(absent)");
        CTempProfile profile;
        profile.WriteBytes(QByteArray("[Option]\r\n") + (c.pszLine ? c.pszLine : "") + "\r\n");
        COLORREF color = kSentinelColor;
        // The result is 1 in all these cases, so it does not tell a stored colour from the
        // default.
        EXPECT_EQ(CColorProfile().ReadColor("Option", "Hojosen", &color, 10, 20, 30), 1);
        EXPECT_EQ(color, c.expected);
    }
}

TEST(SettingsColorProfile, WriteColorRoundTrips) {
    for (COLORREF color : {COLORREF(0), RGB(255, 0, 0), RGB(0, 0, 255), COLORREF(0xFFFFFFFF)}) {
        SCOPED_TRACE(color);
        CTempProfile profile;
        EXPECT_EQ(CColorProfile().WriteColor("Option", "Hojosen", &color), 1);
        // The whole file is compared: one section, one key, CRLF line ends and nothing in front.
        EXPECT_EQ(profile.ReadBytes(),
                  "[Option]\r\nHojosen=" + CColorProfile::FormatColor(color).toLatin1() + "\r\n");
        COLORREF back = kSentinelColor;
        // The default RGB(1, 2, 3) is none of the colours written, so a key that was not found
        // would show.
        CColorProfile().ReadColor("Option", "Hojosen", &back, 1, 2, 3);
        EXPECT_EQ(back, color);
    }
}

} // namespace
