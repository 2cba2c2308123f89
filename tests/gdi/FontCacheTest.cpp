/*
 * Checks the least-recently-used cache by itself and then the font cache as seen through
 * FontMapper. The font tests ask for similar LOGFONTs in turn to show that their entries stay
 * apart, and compare a cached layout with its parts. The last test draws the same layout twice,
 * from its shaped glyphs and from its text, and expects identical images.
 */
#include "gdi/FontCache.h"
#include "Render.h"
#include "gdi/FontMapper.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

TEST(LruCache, KeepsTheMostRecentlyUsed) {
    CLruCache<int, QString> cache(2);
    cache.Insert(1, "one");
    cache.Insert(2, "two");
    // Find counts as a use. Without this call 1 would be the oldest entry, and the insertion of 3
    // would drop it instead of 2.
    ASSERT_NE(cache.Find(1), nullptr); // 1 is now the most recent
    cache.Insert(3, "three");
    EXPECT_EQ(cache.Size(), 2);
    EXPECT_EQ(cache.Find(2), nullptr);
    ASSERT_NE(cache.Find(1), nullptr);
    EXPECT_EQ(*cache.Find(1), "one");
    ASSERT_NE(cache.Find(3), nullptr);
    EXPECT_EQ(*cache.Find(3), "three");
}

TEST(LruCache, InsertReplacesAndStaysWithinItsCapacity) {
    CLruCache<int, int> cache(3);
    for (int i = 0; i < 1000; ++i) {
        // Seven keys take turns in three places, so each new key past the third pushes out
        // another. The last value of i is 999, and 999 % 7 = 5, so key 5 is still present
        // afterwards.
        cache.Insert(i % 7, i);
        EXPECT_LE(cache.Size(), 3);
    }
    cache.Insert(5, 1);
    // Replacing a key must not take a second place: the size stays 3 and the later value wins.
    cache.Insert(5, 2);
    ASSERT_NE(cache.Find(5), nullptr);
    EXPECT_EQ(*cache.Find(5), 2);
    EXPECT_EQ(cache.Size(), 3);
    cache.Clear();
    EXPECT_EQ(cache.Size(), 0);
    EXPECT_EQ(cache.Find(5), nullptr);
}

TEST(FontCache, EveryLogFontFieldMakesItsOwnEntry) {
    const LOGFONT lf = MakeLogFont(-13, "IPAGothic");
    const QString str = QStringLiteral("TEL 03-1234-5678");
    const QSizeF size = FontMapper::MeasureText(lf, str);
    LOGFONT lfWide = lf;
    lfWide.lfWidth = 12;
    LOGFONT lfTall = lf;
    // Same number, other sign: 13 is the cell height and -13 the em height. A key that ignored the
    // sign would mix up the two.
    lfTall.lfHeight = 13;
    LOGFONT lfFace = lf;
    lfFace.lfFaceName = "IPAMincho";
    EXPECT_NE(qHash(lf), qHash(lfWide));
    EXPECT_GT(FontMapper::MeasureText(lfWide, str).width(), size.width());
    EXPECT_NE(FontMapper::MeasureText(lfTall, str).height(), size.height());
    EXPECT_EQ(FontMapper::ReferenceFont(lfFace).families().first(), "IPAMincho");
    // Asked again, after the others: the first answer still.
    EXPECT_EQ(FontMapper::MeasureText(lf, str), size);
    EXPECT_EQ(FontMapper::ReferenceFont(lf).families().first(), "IPAGothic");
}

TEST(FontCache, LayoutAdvanceIsTheSumOfItsRuns) {
    const LOGFONT lf = MakeLogFont(-13, "IPAGothic");
    const QString str = QStringLiteral("𠮷野家 ∑ 😀 No. 12");
    const FontMapper::CTextLayout layout = FontMapper::LayoutText(lf, str);
    // The text mixes scripts and symbols so that it needs more than one run; with a single run the
    // sum below would prove nothing.
    ASSERT_GT(layout.runs.size(), 1);
    double dAdvance = 0;
    for (const FontMapper::CTextRun& run : layout.runs)
        dAdvance += run.dAdvance;
    // Exact equality holds because the advances are added from zero in the order of the runs,
    // which gives the same rounding.
    EXPECT_EQ(layout.dAdvance, dAdvance);
    // Layouts are kept in the units of the reference font; ReferenceScale turns them into the
    // logical units of this LOGFONT.
    EXPECT_EQ(FontMapper::MeasureText(lf, str).width(), dAdvance * FontMapper::ReferenceScale(lf));
}

// The glyphs shaped once draw exactly what QPainter::drawText draws from the text.
TEST(FontCache, GlyphRunsDrawAsTheTextDoes) {
    const struct {
        int nHeight;
        int nWidth;
        int nWeight;
        const char* pszFace;
        const char* pszText;
    } cases[] = {
        {-13, 0, 400, "IPAGothic", "株式会社サンプル 営業部 部長"},
        {-28, 0, 700, "IPAMincho", "山田 太郎"},
        {-13, 6, 400, "IPAPMincho", "〒100-0005 東京都千代田区丸の内1-1-1"},
        {15, 0, 400, "FixedSys", "https://www.example.co.jp/  "},
        {-13, 0, 900, "DejaVu Serif", "FAX 03-1234-5679 עברית"},
        {-13, 12, 400, "Nimbus Sans", "𠮷野家 ∑ 12"},
    };
    for (const auto& c : cases) {
        LOGFONT lf = MakeLogFont(c.nHeight, QString::fromUtf8(c.pszFace));
        lf.lfWidth = std::int16_t(c.nWidth);
        lf.lfWeight = std::int16_t(c.nWeight);
        const QString str = QString::fromUtf8(c.pszText);
        const FontMapper::CTextLayout layout = FontMapper::LayoutText(lf, str);
        // Draws the whole layout run by run. Both passes share the image, the transform and the
        // positions, so a difference can come only from glyphs against text.
        auto draw = [&](bool bGlyphs) {
            QImage image(900, 80, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setRenderHint(QPainter::TextAntialiasing, true);
            // A fractional offset, so that the glyphs do not start on whole pixels and differences
            // in antialiasing would show.
            painter.translate(3.25, 2.5);
            painter.scale(0.02, 0.02);
            double dX = 0;
            for (const FontMapper::CTextRun& run : layout.runs) {
                // The baseline lies at 2048 * 0.02 + 2.5 = 43.46 pixels, within the 80 pixels of
                // the image.
                const QPointF ptBaseline(dX, 2048);
                // A run without glyphs, or one marked bFromText, is drawn from its text in both
                // passes.
                if (bGlyphs && !run.glyphs.isEmpty() && !run.bFromText) {
                    for (const QGlyphRun& glyphRun : run.glyphs)
                        painter.drawGlyphRun(ptBaseline, glyphRun);
                } else {
                    painter.setFont(run.font);
                    painter.drawText(ptBaseline, run.strText);
                }
                dX += run.dAdvance;
            }
            return image;
        };
        const QImage imageText = draw(false);
        // Two blank images would be equal too, so the comparison needs ink to mean anything.
        EXPECT_NE(CountMatching(imageText, IsInk), 0) << c.pszText;
        EXPECT_TRUE(draw(true) == imageText) << c.pszText;
    }
}

} // namespace
