/*
 * Draws lines and text through CPainterDC, mostly with RenderImage, and judges the pixels: the
 * rows and columns of a line, the lengths of dashes, ink boxes and sets of inked pixels. Units are
 * hundredths of an inch with y upwards unless a test sets another mode, so at 100 dpi a unit is a
 * pixel and y = -50 is row 50. Text is checked against FontMapper, which supplies fonts, ascents
 * and measured widths. The last test uses CImagePages to check the order of page calls and the
 * state kept between pages.
 */
#include "Render.h"
#include "gdi/FontMapper.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>
#include <QSet>
#include <cmath>
#include <gtest/gtest.h>

namespace {

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);

// A pixel counts as dark when its grey value is under 128; pure blue has a grey of 39, so blue
// lines are found as well.
QList<int> DarkRows(const QImage& image, int x) {
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y) {
        if (qGray(image.pixel(x, y)) < 128)
            rows.append(y);
    }
    return rows;
}

QList<int> DarkColumns(const QImage& image, int y) {
    QList<int> columns;
    for (int x = 0; x < image.width(); ++x) {
        if (qGray(image.pixel(x, y)) < 128)
            columns.append(x);
    }
    return columns;
}

// Lengths of the alternating runs of dark and light pixels along row y from x0 to x1, starting
// with a dark one.
QList<int> Runs(const QImage& image, int y, int x0, int x1) {
    // A light first pixel gives a leading run of 0, so the even places always hold dark runs:
    // dark, dark, light gives 2, 1 and light, light, dark gives 0, 2, 1.
    QList<int> runs;
    bool bDark = true;
    int nLength = 0;
    for (int x = x0; x < x1; ++x) {
        const bool b = qGray(image.pixel(x, y)) < 128;
        if (b == bDark) {
            ++nLength;
        } else {
            runs.append(nLength);
            bDark = b;
            nLength = 1;
        }
    }
    runs.append(nLength);
    return runs;
}

// Columns where row y changes between dark and light.
QList<double> Transitions(const QImage& image, int y) {
    QList<double> transitions;
    for (int x = 1; x < image.width(); ++x) {
        if ((qGray(image.pixel(x - 1, y)) < 128) != (qGray(image.pixel(x, y)) < 128))
            transitions.append(x);
    }
    return transitions;
}

TEST(PainterDC, LinesLandOnTheirPixels) {
    const struct {
        double dDpi;
        // In logical units, with 0 meaning one pixel at any resolution: width 1 is 3 pixels at 300
        // dpi and 5 at 500, centred on the line.
        int nWidth;
        QList<int> rows; // at logical y = -50
    } cases[] = {
        {100, 0, {50}},
        {100, 1, {50}},
        {100, 3, {49, 50, 51}},
        {300, 0, {150}},
        {300, 1, {149, 150, 151}},
        {500, 1, {248, 249, 250, 251, 252}},
    };
    for (const auto& c : cases) {
        const int nSize = int(c.dDpi); // one inch square
        const QImage image = RenderImage(c.dDpi, {nSize, nSize}, [&](CDC& dc) {
            CPen pen(PS_SOLID, c.nWidth, RGB(0, 0, 0));
            dc.SelectObject(&pen);
            dc.MoveTo(10, -50);
            dc.LineTo(90, -50);
            dc.MoveTo(30, -5);
            dc.LineTo(30, -40);
            // The pen is let go before it goes out of scope. The cast picks the overload, since a
            // bare nullptr would fit the font one as well.
            dc.SelectObject(static_cast<CPen*>(nullptr));
        });
        const double dScale = c.dDpi / 100;
        // The column at x = 60 meets only the horizontal line and the row at y = -20 only the
        // vertical one, so neither list holds ink of the other.
        EXPECT_EQ(DarkRows(image, int(60 * dScale)), c.rows) << c.dDpi << " " << c.nWidth;
        // The vertical line is as wide as the horizontal one is high, at x = 30.
        QList<int> columns;
        // Shifts the expected rows to the vertical line: at 300 dpi row 149 becomes column 149 -
        // 150 + 90 = 89.
        for (int r : c.rows)
            columns.append(r - int(50 * dScale) + int(30 * dScale));
        EXPECT_EQ(DarkColumns(image, int(20 * dScale)), columns) << c.dDpi << " " << c.nWidth;
    }
}

TEST(PainterDC, WindowOriginAndColour) {
    const QImage image = RenderImage(100, {100, 100}, [](CDC& dc) {
        // The origin is subtracted from each point: (10, -50) lands on pixel (0, 30), and x = 30
        // on column 20.
        dc.SetWindowOrg(10, -20);
        CPen pen(PS_SOLID, 3, RGB(0, 0, 255));
        CPen* pOld = dc.SelectObject(&pen);
        dc.MoveTo(10, -50);
        dc.LineTo(90, -50);
        dc.SelectObject(pOld);
        dc.MoveTo(30, -30);
        dc.LineTo(30, -90);
    });
    EXPECT_EQ(image.pixel(40, 30), kBlue);
    EXPECT_EQ(DarkRows(image, 40), (QList<int>{29, 30, 31}));
    EXPECT_EQ(image.pixel(20, 50), qRgb(0, 0, 0));
    EXPECT_EQ(DarkColumns(image, 50), (QList<int>{20}));
}

TEST(PainterDC, TextCellTopLeftAtThePointWithOpaqueBackground) {
    const LOGFONT lf = MakeLogFont(-20, "FixedSys");
    const QString str = QString::fromUtf8("名刺");
    for (int nMode : {OPAQUE, TRANSPARENT}) {
        const QImage image = RenderImage(100, {100, 100}, [&](CDC& dc) {
            CPen pen(PS_SOLID, 3, RGB(0, 0, 255));
            // The blue line runs along row 40, through the rows 30 to 51 that the text will take,
            // so a filled cell hides it and a transparent one lets it show.
            CPen* pOld = dc.SelectObject(&pen);
            dc.MoveTo(0, -40);
            dc.LineTo(100, -40);
            dc.SelectObject(pOld);
            CFont font;
            font.CreateFontIndirect(&lf);
            dc.SelectObject(&font);
            dc.SetBkColor(RGB(255, 0, 0));
            dc.SetBkMode(nMode);
            dc.TextOut(20, -30, str);
        });
        const QRect rcRed = InkBox(image, [](QRgb rgb) { return IsNear(rgb, kRed); });
        const QRect rcInk = InkBox(image, [](QRgb rgb) { return IsNear(rgb, qRgb(0, 0, 0), 100); });
        // Blue left of and right of the cell in both modes; inside it only when transparent.
        EXPECT_EQ(image.pixel(10, 40), kBlue);
        EXPECT_EQ(image.pixel(70, 40), kBlue);
        int nBlueInCell = 0;
        for (int x = 21; x < 59; ++x)
            nBlueInCell += image.pixel(x, 40) == kBlue ? 1 : 0;
        ASSERT_FALSE(rcInk.isEmpty());
        if (nMode == OPAQUE) {
            // 40 x 21.5 pixels: advance by ascent + descent.
            EXPECT_EQ(rcRed.left(), 20);
            EXPECT_EQ(rcRed.top(), 30);
            // QRect::right is the last column inside the box: two characters of 20 pixels each,
            // starting at column 20, end at 59.
            EXPECT_EQ(rcRed.right(), 59);
            EXPECT_GE(rcRed.bottom(), 50);
            EXPECT_LE(rcRed.bottom(), 51);
            EXPECT_TRUE(rcRed.contains(rcInk)) << rcInk.x() << "," << rcInk.y();
            EXPECT_EQ(nBlueInCell, 0);
        } else {
            EXPECT_TRUE(rcRed.isEmpty());
            EXPECT_GT(nBlueInCell, 10);
            EXPECT_GE(rcInk.left(), 20);
            EXPECT_GE(rcInk.top(), 30);
            EXPECT_LE(rcInk.right(), 60);
            EXPECT_LE(rcInk.bottom(), 52);
        }
    }
}

TEST(PainterDC, BoldWeightsAreEmboldenedWithoutWideningTheText) {
    // The IPA faces have no bold of their own.
    int anInk[2] = {0, 0};
    QRect arcInk[2];
    for (int i = 0; i < 2; ++i) {
        LOGFONT lf = MakeLogFont(-40, "ＭＳ 明朝");
        lf.lfWeight = i == 0 ? 400 : 700;
        const QImage image = RenderImage(100, {200, 80}, [&](CDC& dc) {
            CFont font;
            font.CreateFontIndirect(&lf);
            dc.SelectObject(&font);
            dc.TextOut(10, -10, QString::fromUtf8("山田太郎"));
        });
        anInk[i] = CountMatching(image, IsInk);
        arcInk[i] = InkBox(image, IsInk);
    }
    // Weight 700 has to put down more than 1.3 times the ink of weight 400, while the thicker
    // strokes may change the width of the whole text by 4 pixels at most.
    EXPECT_GT(anInk[1], anInk[0] * 13 / 10);
    EXPECT_NEAR(arcInk[1].width(), arcInk[0].width(), 4) << "the advance stays as measured";
}

TEST(PainterDC, BaselineIsTopPlusAscent) {
    const LOGFONT lf = MakeLogFont(-100, "FixedSys");
    // Where the glyph's ink sits relative to its baseline, from the font itself.
    const QRawFont raw = QRawFont::fromFont(FontMapper::ReferenceFont(lf));
    // The box is relative to the glyph's origin on the baseline with y downwards, so the top of an
    // H is negative; dScale turns the box into logical units.
    const QRectF rcGlyph = raw.boundingRect(raw.glyphIndexesForString("H").value(0));
    const double dScale = FontMapper::ReferenceScale(lf);
    ASSERT_GT(rcGlyph.height(), 0);
    for (double dDpi : {100.0, 300.0}) {
        const double dPixels = dDpi / 100;
        const QImage image =
            RenderImage(dDpi, {int(150 * dPixels), int(150 * dPixels)}, [&](CDC& dc) {
                CFont font;
                font.CreateFontIndirect(&lf);
                dc.SelectObject(&font);
                dc.TextOut(10, -10, "H");
            });
        const QRect rcInk = InkBox(image, IsInk);
        // TextOut is given the top of the cell, 10 units down, so the baseline lies one ascent
        // below that.
        const double dBaseline = 10 + FontMapper::Ascent(lf);
        EXPECT_NEAR(rcInk.top(), (dBaseline + rcGlyph.top() * dScale) * dPixels, 1.0) << dDpi;
        // QRect::bottom is the last inked row; one more gives the lower edge, which is what the
        // outline's bottom stands for.
        EXPECT_NEAR(rcInk.bottom() + 1, (dBaseline + rcGlyph.bottom() * dScale) * dPixels, 1.0)
            << dDpi;
        EXPECT_NEAR(rcInk.left(), (10 + rcGlyph.left() * dScale) * dPixels, 1.0) << dDpi;
    }
}

// The drawn advance is the measured one on a screen and on a printer: a bar drawn after a text
// lands where the measured width puts it.
TEST(PainterDC, DrawnAdvanceMatchesTheMeasuredWidth) {
    auto stretched = [] {
        LOGFONT lf = MakeLogFont(-13, "FixedSys");
        lf.lfWidth = 10;
        return lf;
    };
    auto bold = [] {
        LOGFONT lf = MakeLogFont(-20, QString::fromUtf8("ＭＳ Ｐ明朝"), VARIABLE_PITCH | FF_ROMAN);
        lf.lfWeight = 700;
        return lf;
    };
    // The cases cover a fixed pitch, a proportional face, emboldened text, letter pairs of the
    // kind that fonts kern, and a stretched width, where drawing and measuring could part.
    const struct {
        LOGFONT lf;
        const char* pszText;
    } cases[] = {
        {MakeLogFont(-13, "FixedSys"), "Zarvok Card No.123"},
        {MakeLogFont(-13, QString::fromUtf8("ＭＳ Ｐゴシック"), VARIABLE_PITCH | FF_SWISS),
         "Tel 03-1234-5678 名刺"},
        {bold(), "Yamada Taro 山田太郎"},
        {MakeLogFont(-13, "DejaVu Sans", VARIABLE_PITCH | FF_SWISS), "AVAVA WAWA To.Ty"},
        {stretched(), "Stretch 伸"},
    };
    for (double dDpi : {96.0, 1200.0}) {
        const double dScale = dDpi / 100;
        for (const auto& c : cases) {
            const QString str = QString::fromUtf8(c.pszText);
            const double dWidth = FontMapper::MeasureText(c.lf, str).width();
            const int nWidth = int(std::lround(dWidth));
            const QSize size(int((dWidth + 40) * dScale), int(40 * dScale));
            auto draw = [&](int x, const QString& strText) {
                return RenderImage(dDpi, size, [&](CDC& dc) {
                    CFont font;
                    font.CreateFontIndirect(&c.lf);
                    dc.SelectObject(&font);
                    dc.SetBkMode(TRANSPARENT);
                    dc.TextOut(x, -10, strText);
                });
            };
            // The bar at the end of the string is its rightmost ink and so marks where the advance
            // of the text before it ended.
            const QRect rcWhole = InkBox(draw(10, str + "|"), IsInk);
            const QRect rcBar = InkBox(draw(10 + nWidth, "|"), IsInk);
            ASSERT_FALSE(rcWhole.isEmpty());
            ASSERT_FALSE(rcBar.isEmpty());
            // Takes the rounding back out: a width of 100.4 puts the lone bar at 100, so at 1200
            // dpi the expected edge moves 0.4 * 12 = 4.8 pixels to the right.
            const double dExpected = rcBar.right() - (nWidth - dWidth) * dScale;
            EXPECT_NEAR(rcWhole.right(), dExpected, 2.0) << c.pszText << " at " << dDpi;
            EXPECT_GE(rcWhole.left(), 10 * dScale - 1) << c.pszText;
        }
    }
}

// Ink of a text turned by lfEscapement, about the reference point (200, 200).
QImage RenderTurned(int nEscapement) {
    return RenderImage(100, {400, 400}, [&](CDC& dc) {
        LOGFONT lf = MakeLogFont(-60, "FixedSys");
        // lfEscapement counts tenths of a degree counter-clockwise, so 900 is a quarter turn.
        lf.lfEscapement = std::int16_t(nEscapement);
        CFont font;
        font.CreateFontIndirect(&lf);
        dc.SelectObject(&font);
        dc.SetBkMode(TRANSPARENT);
        // F, 7 and L each change when mirrored, and a point in the middle of the image leaves room
        // whichever way the text turns.
        dc.TextOut(200, -200, "F7L");
    });
}

QSet<QPair<int, int>> InkSet(const QImage& image) {
    QSet<QPair<int, int>> set;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (IsInk(image.pixel(x, y)))
                set.insert({x, y});
    return set;
}

TEST(PainterDC, TextIsNeverMirrored) {
    // Upright: the same glyphs as a plain painter draws them.
    const LOGFONT lf = MakeLogFont(-60, "FixedSys");
    QImage plain(400, 400, QImage::Format_RGB32);
    plain.fill(Qt::white);
    {
        QPainter painter(&plain);
        const QFont font = FontMapper::MakeFont(lf, 1.0);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // drawText wants the baseline where TextOut takes the top of the cell, so the ascent is
        // added.
        painter.drawText(QPointF(200, 200 + QFontMetricsF(font).ascent()), "F7L");
    }
    const QSet<QPair<int, int>> upright = InkSet(RenderTurned(0));
    const QSet<QPair<int, int>> reference = InkSet(plain);
    QRect rcReference;
    for (const auto& p : reference)
        rcReference |= QRect(p.first, p.second, 1, 1);
    // The reference mirrored upside down and left to right, each within its own ink box.
    QSet<QPair<int, int>> upsideDown, leftRight;
    // The sum of a box's two edges minus a coordinate swaps the sides: in rows 210 to 250, row 210
    // becomes 250 and row 220 becomes 240.
    for (const auto& p : reference) {
        upsideDown.insert({p.first, rcReference.top() + rcReference.bottom() - p.second});
        leftRight.insert({rcReference.left() + rcReference.right() - p.first, p.second});
    }
    // The share of common pixels in the larger set, so missing and surplus ink both lower it. The
    // first set is copied because intersect changes the set it is called on.
    auto overlap = [](const QSet<QPair<int, int>>& a, const QSet<QPair<int, int>>& b) {
        return double(QSet(a).intersect(b).size()) / double(std::max(a.size(), b.size()));
    };
    ASSERT_GT(upright.size(), 200);
    const double dMatch = overlap(upright, reference);
    EXPECT_GT(dMatch, 0.8);
    // The true match has to lead each mirrored one by 0.2, so a picture that looks much the same
    // when mirrored would fail as well.
    EXPECT_GT(dMatch - overlap(upright, upsideDown), 0.2);
    EXPECT_GT(dMatch - overlap(upright, leftRight), 0.2);

    // Turned counter-clockwise about the reference point: each quarter turn lands in its
    // quadrant, and its ink is the upright ink turned.
    const struct {
        int nEscapement;
        int nSin;
        int nCos;
    } turns[] = {{900, 1, 0}, {1800, 0, -1}, {2700, -1, 0}};
    for (const auto& t : turns) {
        const QSet<QPair<int, int>> turned = InkSet(RenderTurned(t.nEscapement));
        QSet<QPair<int, int>> expected;
        for (const auto& p : upright) {
            // Pixel centres relative to the reference point; y grows downwards here.
            const double dx = p.first + 0.5 - 200;
            const double dy = p.second + 0.5 - 200;
            // A counter-clockwise turn with y downwards. For 900 the sine is 1 and the cosine 0,
            // so rx = dy and ry = -dx: pixel (230, 210) has the offsets 30.5 and 10.5, goes to
            // 10.5 and -30.5, and ends as pixel (210, 169), above and to the right.
            const double rx = dx * t.nCos + dy * t.nSin;
            const double ry = -dx * t.nSin + dy * t.nCos;
            expected.insert({int(std::floor(rx + 200)), int(std::floor(ry + 200))});
        }
        EXPECT_GT(overlap(turned, expected), 0.7) << t.nEscapement;
        QRect rcTurned;
        for (const auto& p : turned)
            rcTurned |= QRect(p.first, p.second, 1, 1);
        switch (t.nEscapement) {
        case 900: // reads upwards, right of the point
            EXPECT_GE(rcTurned.left(), 199);
            EXPECT_LE(rcTurned.bottom(), 201);
            break;
        case 1800: // upside down, left of and above the point
            EXPECT_LE(rcTurned.right(), 201);
            EXPECT_LE(rcTurned.bottom(), 201);
            break;
        default: // reads downwards, left of the point
            EXPECT_LE(rcTurned.right(), 201);
            EXPECT_GE(rcTurned.top(), 199);
            break;
        }
    }
}

TEST(PainterDC, OpaqueBackgroundTurnsWithTheText) {
    const QImage image = RenderImage(100, {200, 200}, [](CDC& dc) {
        LOGFONT lf = MakeLogFont(-20, "FixedSys");
        lf.lfEscapement = 900;
        CFont font;
        font.CreateFontIndirect(&lf);
        dc.SelectObject(&font);
        // The background mode is not set here: the device context starts out opaque, and that is
        // what fills the cell with red.
        dc.SetBkColor(RGB(255, 0, 0));
        dc.TextOut(100, -100, QString::fromUtf8("名刺"));
    });
    // 40 along the text (upwards), 21.5 across it (to the right).
    const QRect rcRed = InkBox(image, [](QRgb rgb) { return IsNear(rgb, kRed); });
    EXPECT_EQ(rcRed.left(), 100);
    // The text runs upwards from y = 100, so its 40 pixels are rows 60 to 99, and the top edge of
    // the cell lies along column 100.
    EXPECT_EQ(rcRed.top(), 60);
    EXPECT_EQ(rcRed.bottom(), 99);
    EXPECT_GE(rcRed.right(), 120);
    EXPECT_LE(rcRed.right(), 121);
}

// Patterns in 96ths of an inch, starting with a dash.
TEST(PainterDC, StyledPensKeepTheirPatternAtAnyResolution) {
    const struct {
        int nStyle;
        QList<double> pattern;
    } styles[] = {
        {PS_DASH, {18, 6}},
        {PS_DOT, {3, 3}},
        {PS_DASHDOT, {9, 6, 3, 6}},
        {PS_DASHDOTDOT, {9, 3, 3, 3, 3, 3}},
    };
    const struct {
        double dDpi;
        // The pattern must not grow with the pen: width 3 at 600 dpi is held to the same lengths
        // in inches as width 0.
        int nWidth;
        double dTolerance;
    } devices[] = {{1200, 1, 2.0}, {1200, 0, 2.0}, {600, 3, 2.0}, {100, 0, 1.5}};
    for (const auto& s : styles) {
        for (const auto& d : devices) {
            const double dScale = d.dDpi / 100;
            const QImage image =
                RenderImage(d.dDpi, {int(120 * dScale), int(100 * dScale)}, [&](CDC& dc) {
                    CPen pen(s.nStyle, d.nWidth, RGB(0, 0, 0));
                    dc.SelectObject(&pen);
                    dc.MoveTo(10, -50);
                    dc.LineTo(110, -50);
                });
            const int nRow = int(50 * dScale);
            // From the first whole pixel of the line; the last run is cut off by its end.
            const QList<int> runs = Runs(image, nRow, int(10 * dScale) + 1, int(110 * dScale));
            // One inch of pattern: every complete run matches, and there are gaps.
            double dPeriod = 0;
            for (double v : s.pattern)
                dPeriod += v;
            // The dot's period of 6 fits sixteen times into the inch and the period of 24 of the
            // other styles four times, so dots need at least 2 * 16 = 32 runs.
            const int nPeriods = int(96 / dPeriod);
            ASSERT_GE(runs.size(), s.pattern.size() * nPeriods) << s.nStyle << " at " << d.dDpi;
            for (int i = 0; i + 1 < runs.size(); ++i) {
                // A dash of 18 is 18 * 1200 / 96 = 225 pixels at 1200 dpi and 18.75 at 100.
                const double dExpected = s.pattern[i % s.pattern.size()] * d.dDpi / 96;
                EXPECT_NEAR(runs[i], dExpected, d.dTolerance)
                    << "style " << s.nStyle << " dpi " << d.dDpi << " width " << d.nWidth << " run "
                    << i;
            }
        }
    }
}

TEST(PainterDC, GapsShowTheBackgroundWhenOpaque) {
    for (int nMode : {OPAQUE, TRANSPARENT}) {
        const QImage image = RenderImage(1200, {1200, 200}, [&](CDC& dc) {
            dc.SetBkColor(RGB(255, 0, 0));
            dc.SetBkMode(nMode);
            CPen pen(PS_DOT, 1, RGB(0, 0, 0));
            dc.SelectObject(&pen);
            dc.MoveTo(0, -10);
            dc.LineTo(100, -10);
        });
        const int nRed = CountMatching(image, [](QRgb rgb) { return rgb == kRed; });
        const int nBlack = CountMatching(image, [](QRgb rgb) { return rgb == qRgb(0, 0, 0); });
        // One unit wide and 100 long at 1200 dpi, the line covers 12 by 1200 = 14400 pixels, and
        // dots as long as their gaps ink half of them, about 7200.
        EXPECT_GT(nBlack, 5000);
        if (nMode == OPAQUE)
            EXPECT_NEAR(nRed, nBlack, nBlack * 0.1);
        else
            EXPECT_EQ(nRed, 0);
    }
}

TEST(PainterDC, ClippedLinesKeepTheirDashPhase) {
    const struct {
        // The starts lie left of the image, up to 2,000,000,000 units away, so the visible part
        // has to begin in the phase that this distance gives and not with a fresh dot.
        int nStartX;
        double dDpi;
        int nWidth;
    } cases[] = {{-1001, 1200, 0}, {-3, 1200, 0},    {-2000000000, 1200, 0},
                 {-77, 300, 0},    {-1001, 1200, 1}, {-2000000000, 1200, 1}};
    for (const auto& c : cases) {
        const double dScale = c.dDpi / 100;
        const QImage image =
            RenderImage(c.dDpi, {int(50 * dScale), int(40 * dScale)}, [&](CDC& dc) {
                CPen pen(PS_DOT, c.nWidth, RGB(0, 0, 0));
                dc.SelectObject(&pen);
                dc.MoveTo(c.nStartX, -20);
                dc.LineTo(60, -20);
            });
        const QList<double> transitions = Transitions(image, int(20 * dScale));
        ASSERT_GE(transitions.size(), 4) << c.nStartX;
        // Dots of 1/32 inch from the start, wherever the start is.
        const double dStart = c.nStartX * dScale + 0.5;
        // A dot is 37.5 pixels at 1200 dpi and 9.375 at 300, so its edges do not keep to whole
        // pixels.
        const double dDot = c.dDpi / 32;
        for (double x : transitions) {
            // The remainder is the distance past the last dot edge. Just before the next edge it
            // is large, say 37 of 37.5, though the edge is only 0.5 away, hence the smaller of the
            // two distances below.
            const double dPhase = std::fmod(x - dStart, dDot);
            EXPECT_LE(std::min(dPhase, dDot - dPhase), 1.0) << c.nStartX << " at " << x;
        }
    }
}

TEST(PainterDC, HugeCoordinatesAreDrawnWithoutTrouble) {
    const QImage horizontal = RenderImage(100, {200, 200}, [](CDC& dc) {
        dc.MoveTo(-2000000000, -50);
        dc.LineTo(2000000000, -50);
        // From the upper left to the lower right through (0, 0). Each side spans 4,000,000,000
        // units, more than a 32-bit int can hold.
        dc.MoveTo(-2000000000, 2000000000);
        dc.LineTo(2000000000, -2000000000);
        dc.MoveTo(-2000000000, -2000000000);
        dc.LineTo(-1999999000, -2000000000);
    });
    for (int x = 0; x < 200; ++x)
        ASSERT_LT(qGray(horizontal.pixel(x, 50)), 128) << x;
    for (int i = 5; i < 195; i += 10)
        EXPECT_LT(qGray(horizontal.pixel(i, i)), 200) << i; // the diagonal through (0, 0)

    const QImage wide = RenderImage(100, {100, 100}, [](CDC& dc) {
        // The line is one unit long, so the image turns wholly black only if the pen's ends reach
        // out by half its width as well.
        CPen pen(PS_SOLID, 2000000000, RGB(0, 0, 0));
        dc.SelectObject(&pen);
        dc.MoveTo(0, -50);
        dc.LineTo(1, -50);
    });
    EXPECT_EQ(CountMatching(wide, [](QRgb rgb) { return rgb == qRgb(0, 0, 0); }), 100 * 100);

    // Nothing drawn at such distances may wrap round onto the image. The first two texts come
    // before the font is selected; the font then has a height of -32768, and it is created anew
    // with a turn of 45 degrees before the last text.
    const QImage text = RenderImage(1200, {200, 200}, [](CDC& dc) {
        LOGFONT lf = MakeLogFont(-32768, "FixedSys");
        CFont font;
        font.CreateFontIndirect(&lf);
        dc.TextOut(2000000000, -2000000000, "far");
        dc.TextOut(-2000000000, 2000000000, "far");
        dc.SelectObject(&font);
        dc.TextOut(2000000000, 2000000000, QString::fromUtf8("遠い"));
        lf.lfEscapement = 450;
        font.CreateFontIndirect(&lf);
        dc.TextOut(-2000000000, -2000000000, QString::fromUtf8("遠い"));
    });
    EXPECT_EQ(CountMatching(text, [](QRgb rgb) { return rgb == qRgb(255, 255, 255); }), 200 * 200);

    // The largest font there is, on the page.
    const QImage huge = RenderImage(1200, {200, 200}, [](CDC& dc) {
        LOGFONT lf = MakeLogFont(-32768, "FixedSys");
        CFont font;
        font.CreateFontIndirect(&lf);
        dc.SelectObject(&font);
        dc.SetBkColor(RGB(255, 0, 0));
        dc.TextOut(0, 0, QString::fromUtf8("遠"));
    });
    // 200 pixels at 1200 dpi are under 17 units, far inside a character 32768 units high, so each
    // pixel is either glyph or red background.
    EXPECT_EQ(CountMatching(huge, [](QRgb rgb) { return rgb == qRgb(255, 255, 255); }), 0);
}

TEST(PainterDC, ClipBoxIsTheDeviceInLogicalUnits) {
    const struct {
        int nMapMode;
        double dDpi;
        CPoint org;
        // Pixels become units by 100 / dpi: at 200 dpi 800 by 600 is 400 by 300, which from the
        // origin (10, -20) ends at 410 and -320. At 96 dpi 833.3 goes up to 834, so the box takes
        // in the last pixel. In MM_TEXT a unit is a pixel at any resolution and y grows downwards.
        CRect expected;
    } cases[] = {
        {MM_LOENGLISH, 100, {0, 0}, {0, 0, 800, -600}},
        {MM_LOENGLISH, 200, {0, 0}, {0, 0, 400, -300}},
        {MM_LOENGLISH, 200, {10, -20}, {10, -20, 410, -320}},
        {MM_LOENGLISH, 96, {0, 0}, {0, 0, 834, -625}},
        {MM_TEXT, 96, {0, 0}, {0, 0, 800, 600}},
        {MM_TEXT, 300, {5, 7}, {5, 7, 805, 607}},
    };
    // The small image only gives the painter something to draw on; the box has to follow the
    // rectangle passed to CPainterDC and not the image's size.
    QImage image(8, 6, QImage::Format_RGB32);
    for (const auto& c : cases) {
        QPainter painter(&image);
        CPainterDC dc(&painter, c.dDpi, c.dDpi, QRectF(0, 0, 800, 600));
        dc.SetMapMode(c.nMapMode);
        dc.SetWindowOrg(c.org.x, c.org.y);
        const CRect rc = dc.GetClipBox();
        EXPECT_EQ(rc, c.expected) << rc.left << " " << rc.top << " " << rc.right << " "
                                  << rc.bottom;
    }
}

// A device that hands out one image per page and remembers what it was asked.
class CImagePages : public CPageDevice {
public:
    QPainter* BeginPage(int nPage) override {
        m_calls.append(QStringLiteral("begin %1").arg(nPage));
        // The call is recorded before it is refused, so "begin 4" shows up in the list with no
        // "end 4" after it.
        if (nPage == m_nFailingPage) {
            m_strError = "refused";
            return nullptr;
        }
        m_image = QImage(100, 100, QImage::Format_RGB32);
        m_image.fill(Qt::white);
        m_painter.begin(&m_image);
        return &m_painter;
    }
    bool EndPage(int nPage) override {
        m_calls.append(QStringLiteral("end %1").arg(nPage));
        // The painter is ended before the image is stored, and so before the next BeginPage
        // replaces m_image, which must not happen while it is being painted on.
        m_painter.end();
        m_pages.append(m_image);
        return true;
    }
    bool Finish() override { return true; }
    double DpiX() const override { return 100; }
    double DpiY() const override { return 100; }
    QSizeF SurfaceInches() const override { return {1, 1}; }

    int m_nFailingPage = 0;
    QStringList m_calls;
    QList<QImage> m_pages;

private:
    QImage m_image;
    // Declared after m_image and so destroyed before it, which matters when a page is still open
    // at the end.
    QPainter m_painter;
};

TEST(PainterDC, PagedDeviceKeepsTheStateAcrossPages) {
    CImagePages device;
    device.m_nFailingPage = 4;
    CPainterDC dc(&device);
    // Asked before a page is started, so the size has to come from the device's inches and
    // resolution. The context starts in MM_TEXT, where y grows downwards.
    EXPECT_EQ(dc.GetClipBox(), (CRect{0, 0, 100, 100}));
    dc.SetMapMode(MM_LOENGLISH);
    EXPECT_EQ(dc.GetClipBox(), (CRect{0, 0, 100, -100}));
    // Selected once, before the first page; the blue line on page 3 shows that the pen and the map
    // mode carry over.
    CPen pen(PS_SOLID, 1, RGB(0, 0, 255));
    dc.SelectObject(&pen);
    for (int nPage = 2; nPage <= 3; ++nPage) {
        ASSERT_TRUE(dc.StartPage(nPage));
        EXPECT_NE(dc.GetPainter(), nullptr);
        dc.MoveTo(0, -10 * nPage);
        dc.LineTo(100, -10 * nPage);
        ASSERT_TRUE(dc.EndPage(nPage));
        EXPECT_EQ(dc.GetPainter(), nullptr);
        dc.LineTo(0, 0); // between pages nothing is drawn
    }
    EXPECT_FALSE(dc.StartPage(4));
    EXPECT_EQ(device.m_calls, (QStringList{"begin 2", "end 2", "begin 3", "end 3", "begin 4"}));
    ASSERT_EQ(device.m_pages.size(), 2);
    EXPECT_EQ(DarkRows(device.m_pages[0], 50), (QList<int>{20}));
    EXPECT_EQ(DarkRows(device.m_pages[1], 50), (QList<int>{30}));
    EXPECT_EQ(device.m_pages[1].pixel(50, 30), kBlue);
}

} // namespace
