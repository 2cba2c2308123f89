/*
 * Checks how a LOGFONT becomes a Qt font and how text is measured with it. A face name is resolved
 * to a family, either by name or from pitch and family; an unhinted reference font of one fixed
 * size is built from it, and its measures are scaled to the height and width asked for. The tests
 * follow that path and end with per-thread measuring and with fonts sized in device pixels. They
 * depend on the IPA and DejaVu fonts being installed.
 */
#include "gdi/FontMapper.h"
#include "Render.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <gtest/gtest.h>
#include <thread>

namespace {

TEST(FontMapper, WindowsFacesMapToIpaFamilies) {
    // Spellings in full-width and half-width letters, in upper and lower case, and in Japanese and
    // English must lead to the same family.
    const struct {
        const char* pszFace;
        const char* pszFamily;
    } cases[] = {
        {"FixedSys", "IPAGothic"},
        {"fixedsys", "IPAGothic"},
        {"SYSTEM", "IPAGothic"},
        {"Terminal", "IPAGothic"},
        {"ＭＳ 明朝", "IPAMincho"},
        {"MS 明朝", "IPAMincho"},
        {"MS Mincho", "IPAMincho"},
        {"ms mincho", "IPAMincho"},
        {"ＭＳ Ｐ明朝", "IPAPMincho"},
        {"MS P明朝", "IPAPMincho"},
        {"MS PMincho", "IPAPMincho"},
        {"ＭＳ ゴシック", "IPAGothic"},
        {"MS ｺﾞｼｯｸ", "IPAGothic"},
        {"MS Gothic", "IPAGothic"},
        {"ＭＳ Ｐゴシック", "IPAPGothic"},
        {"MS PGothic", "IPAPGothic"},
        {"ＭＳ ＵＩ ゴシック", "IPAPGothic"},
        {"MS UI Gothic", "IPAPGothic"},
        {"IPAゴシック", "IPAGothic"},
        {"IPA P明朝", "IPAPMincho"},
        {"IPAMincho", "IPAMincho"},
        {"ipapgothic", "IPAPGothic"},
    };
    for (const auto& c : cases) {
        // The pitch and family would point elsewhere: the name wins.
        const LOGFONT lf =
            MakeLogFont(-13, QString::fromUtf8(c.pszFace), VARIABLE_PITCH | FF_SWISS);
        // The resolved name and the font Qt really loads are checked apart, since Qt silently
        // substitutes a family it cannot find.
        EXPECT_EQ(FontMapper::ResolveFamily(lf), c.pszFamily) << c.pszFace;
        // The font really comes from that family, not from a fontconfig guess.
        EXPECT_EQ(QFontInfo(FontMapper::ReferenceFont(lf)).family(),
                  FontMapper::InstalledFamily(c.pszFamily))
            << c.pszFace;
    }
}

TEST(FontMapper, InstalledFacesAreUsedAsTheyAre) {
    const LOGFONT lf = MakeLogFont(-13, "dejavu sans", FIXED_PITCH | FF_ROMAN);
    // The face was asked for in lower case; the answer has the spelling of the installed family.
    EXPECT_EQ(FontMapper::ResolveFamily(lf), "DejaVu Sans");
    const QFont font = FontMapper::ReferenceFont(lf);
    EXPECT_EQ(QFontInfo(font).family(), FontMapper::InstalledFamily("DejaVu Sans"));
    // Japanese glyphs still come from the IPA face that the pitch and family choose.
    EXPECT_EQ(font.families(), (QStringList{"DejaVu Sans", "IPAMincho"}));
    // Two full-width characters of one em each make 2 * 13 = 26, so the fallback face keeps the
    // Japanese grid.
    EXPECT_NEAR(FontMapper::MeasureText(lf, QString::fromUtf8("名刺")).width(), 26.0, 0.01);
}

TEST(FontMapper, UnknownFacesFallBackByPitchAndFamily) {
    // Roman faces go to Mincho and the others to Gothic. Fixed pitch picks the plain face,
    // variable or default pitch the proportional one with the P. FF_MODERN is the exception: it
    // gets IPAGothic even with variable pitch, as the Lucida Console row shows.
    const struct {
        const char* pszFace;
        BYTE nPitchAndFamily;
        const char* pszFamily;
    } cases[] = {
        {"Arial", VARIABLE_PITCH | FF_SWISS, "IPAPGothic"},
        {"Helvetica", FIXED_PITCH | FF_SWISS, "IPAGothic"},
        {"Times New Roman", VARIABLE_PITCH | FF_ROMAN, "IPAPMincho"},
        {"Century", DEFAULT_PITCH | FF_ROMAN, "IPAPMincho"},
        {"ＭＳ 明朝 ", FIXED_PITCH | FF_ROMAN, "IPAMincho"},
        {"Courier New", FIXED_PITCH | FF_MODERN, "IPAGothic"},
        {"Lucida Console", VARIABLE_PITCH | FF_MODERN, "IPAGothic"},
        {"NoSuchFace", FIXED_PITCH | FF_DONTCARE, "IPAGothic"},
        {"NoSuchFace", VARIABLE_PITCH | FF_DONTCARE, "IPAPGothic"},
        {"", DEFAULT_PITCH | FF_DONTCARE, "IPAPGothic"},
        {"Script", VARIABLE_PITCH | FF_SCRIPT, "IPAPGothic"},
        {"Sans Serif Extra", FIXED_PITCH | FF_DECORATIVE, "IPAGothic"},
    };
    for (const auto& c : cases) {
        const LOGFONT lf = MakeLogFont(-13, QString::fromUtf8(c.pszFace), c.nPitchAndFamily);
        EXPECT_EQ(FontMapper::ResolveFamily(lf), c.pszFamily) << c.pszFace;
        EXPECT_EQ(QFontInfo(FontMapper::ReferenceFont(lf)).family(),
                  FontMapper::InstalledFamily(c.pszFamily))
            << c.pszFace;
    }
}

TEST(FontMapper, WeightAndStyle) {
    const struct {
        int nWeight;
        BYTE nItalic, nUnderline, nStrikeOut;
        // Zero and negative weights mean normal, 400. Others are held between 100 and 900, so 50
        // becomes 100 and 1000 becomes 900, while 550 passes unchanged.
        int nQtWeight;
    } cases[] = {
        {0, 0, 0, 0, 400},  {400, 1, 0, 0, 400}, {700, 0, 1, 0, 700}, {1000, 0, 0, 1, 900},
        {50, 1, 1, 1, 100}, {550, 0, 0, 0, 550}, {-5, 0, 0, 0, 400},
    };
    for (const auto& c : cases) {
        LOGFONT lf = MakeLogFont(-13, "FixedSys");
        lf.lfWeight = std::int16_t(c.nWeight);
        lf.lfItalic = c.nItalic;
        lf.lfUnderline = c.nUnderline;
        lf.lfStrikeOut = c.nStrikeOut;
        const QFont font = FontMapper::ReferenceFont(lf);
        EXPECT_EQ(font.weight(), c.nQtWeight) << c.nWeight;
        EXPECT_EQ(font.italic(), c.nItalic != 0);
        EXPECT_EQ(font.underline(), c.nUnderline != 0);
        EXPECT_EQ(font.strikeOut(), c.nStrikeOut != 0);
        // Neither hinting nor the pixel size depends on the LOGFONT: the height is applied later
        // as a scale, so widths stay in proportion at any size.
        EXPECT_EQ(font.hintingPreference(), QFont::PreferNoHinting);
        EXPECT_EQ(font.pixelSize(), FontMapper::kReferencePixelSize);
    }
}

TEST(FontMapper, HeightsAndWidths) {
    // IPAGothic: ascent 1802 and descent 401 of 2048 units per em.
    const double dCell = 2203.0 / 2048.0;
    const struct {
        int nHeight;
        int nWidth;
        const char* pszText;
        // For height 20 the em is 20 / 1.0757 = 18.59, and a full-width character is that wide;
        // for -20 it is 20 wide and 21.5 high. Height 0 counts as -13. With lfWidth 13 the two
        // letters of "ab" take 13 each, 26 in all, where the normal width would be 13. A negative
        // lfWidth acts like its absolute value, and the height never follows lfWidth.
        double dWidth;
        double dHeight;
        double dAscent;
    } cases[] = {
        {-20, 0, "名", 20, 20 * dCell, 20 * 1802.0 / 2048},
        {-13, 0, "No.1", 26, 13 * dCell, 13 * 1802.0 / 2048},
        {20, 0, "名", 20 / dCell, 20, 20 / dCell * 1802.0 / 2048},
        {0, 0, "名", 13, 13 * dCell, 13 * 1802.0 / 2048},
        // lfWidth is the average character width: half an em in IPAGothic.
        {-13, 13, "ab", 26, 13 * dCell, 13 * 1802.0 / 2048},
        {-13, 4, "ab", 8, 13 * dCell, 13 * 1802.0 / 2048},
        {-13, -13, "名", 26, 13 * dCell, 13 * 1802.0 / 2048},
    };
    for (const auto& c : cases) {
        LOGFONT lf = MakeLogFont(c.nHeight, "FixedSys");
        lf.lfWidth = std::int16_t(c.nWidth);
        const QSizeF size = FontMapper::MeasureText(lf, QString::fromUtf8(c.pszText));
        // Widths may be off by one percent, while height and ascent must fit to a hundredth of a
        // unit.
        EXPECT_NEAR(size.width(), c.dWidth, c.dWidth * 0.01) << c.nHeight << " " << c.nWidth;
        EXPECT_NEAR(size.height(), c.dHeight, 0.01) << c.nHeight;
        EXPECT_NEAR(FontMapper::Ascent(lf), c.dAscent, 0.01) << c.nHeight;
    }
}

TEST(FontMapper, ProportionalFacesHaveTheirOwnWidths) {
    const LOGFONT lfFixed = MakeLogFont(-100, "ＭＳ ゴシック");
    const LOGFONT lfProp = MakeLogFont(-100, "ＭＳ Ｐゴシック");
    // In the fixed face the narrowest and the widest letters advance alike; the proportional face
    // must tell them apart.
    EXPECT_DOUBLE_EQ(FontMapper::MeasureText(lfFixed, "i").width(),
                     FontMapper::MeasureText(lfFixed, "W").width());
    EXPECT_LT(FontMapper::MeasureText(lfProp, "i").width(),
              FontMapper::MeasureText(lfProp, "W").width());
    // Widths add up: no kerning, no shaping between characters.
    const double dAV = FontMapper::MeasureText(lfProp, "AV").width();
    EXPECT_NEAR(dAV,
                FontMapper::MeasureText(lfProp, "A").width() +
                    FontMapper::MeasureText(lfProp, "V").width(),
                1e-9);
}

// The text is shaped once, for its glyphs; the advance must still be the metrics' own.
TEST(FontMapper, TheAdvanceIsTheFontMetricsAdvance) {
    for (const char* pszFace : {"IPAGothic", "IPAPMincho"}) {
        const LOGFONT lf = MakeLogFont(-13, pszFace);
        const QFontMetricsF fm(FontMapper::ReferenceFont(lf));
        // Blanks at either end, a tab and a combining accent are places where the width of shaped
        // glyphs can differ from the advance of the text.
        for (const char* psz : {"No. 12345", "trailing  ", "  leading", "a\tb", "e\u0301",
                                "株式会社サンプル 営業部", "ＡＢＣ　ｱｲｳ"}) {
            const QString str = QString::fromUtf8(psz);
            const FontMapper::CTextLayout layout = FontMapper::LayoutText(lf, str);
            // One run is needed for the comparison below, as fm knows a single font and the whole
            // string.
            ASSERT_EQ(layout.runs.size(), 1) << psz;
            EXPECT_FALSE(layout.runs[0].glyphs.isEmpty()) << psz;
            // Compared exactly: even a small rounding difference would shift the text that
            // follows.
            EXPECT_EQ(layout.dAdvance, fm.horizontalAdvance(str)) << pszFace << " " << psz;
        }
    }
}

TEST(FontMapper, AThreadWithAMeasurerMeasuresWithIt) {
    const LOGFONT lf = MakeLogFont(-13, "IPAGothic");
    const QSizeF sizeHere = FontMapper::MeasureText(lf, "abc");
    QSizeF sizeThere;
    std::thread thread([&] {
        // The replacement counts one unit per character and a height of 7, a size no real font
        // would give, so "abcd" must measure 4 by 7.
        FontMapper::SetThreadMeasurer(
            [](const LOGFONT&, const QString& str) { return QSizeF(str.size(), 7); });
        sizeThere = FontMapper::MeasureText(lf, "abcd");
        // An empty function takes the measurer away again before the thread ends.
        FontMapper::SetThreadMeasurer({});
    });
    thread.join();
    // Read after join(), so the other thread has finished writing it. The line below shows that
    // this thread kept its own way of measuring.
    EXPECT_EQ(sizeThere, QSizeF(4, 7));
    EXPECT_EQ(FontMapper::MeasureText(lf, "abc"), sizeHere);
}

TEST(FontMapper, MakeFontIsSizedForTheDevice) {
    const LOGFONT lf = MakeLogFont(-13, "FixedSys");
    const struct {
        double dPixelsPerUnit;
        // Device fonts have whole pixel sizes: 13 * 0.96 = 12.48 becomes 12, and 13 * 0.01 = 0.13
        // is raised to 1, because Qt does not accept a pixel size of 0.
        int nPixels;
    } cases[] = {{1.0, 13}, {0.96, 12}, {3.0, 39}, {12.0, 156}, {0.01, 1}};
    for (const auto& c : cases) {
        const QFont font = FontMapper::MakeFont(lf, c.dPixelsPerUnit);
        EXPECT_EQ(font.pixelSize(), c.nPixels) << c.dPixelsPerUnit;
        EXPECT_EQ(QFontInfo(font).family(), FontMapper::InstalledFamily("IPAGothic"));
    }
}

} // namespace
