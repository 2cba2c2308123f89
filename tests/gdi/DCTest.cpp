/*
 * Pins down the GDI-like behaviour of pens, fonts and device contexts: the initial state, setters
 * that return the previous value, selection of objects, and text extents. State is tested on
 * CTraceDC, which writes to an open QBuffer, and extents also on CPainterDC at several
 * resolutions. Fonts and pens must be created before they are selected, and the context keeps a
 * pointer to the caller's object, so it matters which of them lives longer.
 */
#include "Render.h"
#include "gdi/FontMapper.h"
#include "gdi/TraceDC.h"

#include <QBuffer>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

TEST(Gdi, PenAndFontCreation) {
    for (int nStyle : {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT}) {
        CPen pen;
        ASSERT_TRUE(pen.CreatePen(nStyle, 7, RGB(1, 2, 3)));
        EXPECT_TRUE(pen.IsCreated());
        EXPECT_EQ(pen.GetStyle(), nStyle);
        EXPECT_EQ(pen.GetWidth(), 7);
        EXPECT_EQ(pen.GetColor(), RGB(1, 2, 3));
        pen.DeleteObject();
        EXPECT_FALSE(pen.IsCreated());
    }
    // Values just outside the five styles above. A failed CreatePen must leave the pen uncreated.
    for (int nStyle : {-1, 5, 6}) {
        CPen pen;
        EXPECT_FALSE(pen.CreatePen(nStyle, 1, 0));
        EXPECT_FALSE(pen.IsCreated());
    }
    CFont font;
    // A null LOGFONT is refused with false and leaves the object usable for a later creation.
    EXPECT_FALSE(font.CreateFontIndirect(nullptr));
    EXPECT_FALSE(font.IsCreated());
    const LOGFONT lf = MakeLogFont(-20, "ＭＳ 明朝");
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    EXPECT_EQ(font.GetLogFont(), lf);
}

TEST(DC, InitialState) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Declared after the buffer, so the context is destroyed while its device still exists.
    CTraceDC dc(&buffer, {});
    EXPECT_EQ(dc.GetMapMode(), MM_TEXT);
    EXPECT_EQ(dc.GetBkMode(), OPAQUE);
    EXPECT_EQ(dc.GetBkColor(), RGB(255, 255, 255));
    EXPECT_EQ(dc.GetTextColor(), RGB(0, 0, 0));
    EXPECT_EQ(dc.GetCurrentPosition(), CPoint{});
    EXPECT_EQ(dc.GetWindowOrg(), CPoint{});
    EXPECT_FALSE(dc.IsPrinting());
    ASSERT_NE(dc.GetCurrentFont(), nullptr);
    EXPECT_TRUE(dc.IsStockFont(dc.GetCurrentFont()));
    EXPECT_EQ(dc.GetCurrentFont()->GetLogFont(), CDC::StockLogFont());
    const CPen* pPen = dc.GetCurrentPen();
    ASSERT_NE(pPen, nullptr);
    EXPECT_EQ(pPen->GetStyle(), PS_SOLID);
    EXPECT_EQ(pPen->GetWidth(), 0);
    EXPECT_EQ(pPen->GetColor(), RGB(0, 0, 0));

    const LOGFONT& lf = CDC::StockLogFont();
    // 10 pt are 10 / 72 inch, or 13.9 hundredths, rounded to 14. The minus sign makes it the em
    // height and not the height of the cell.
    EXPECT_EQ(lf.lfHeight, -14); // 10 pt in hundredths of an inch
    EXPECT_EQ(lf.lfWeight, 400);
    EXPECT_EQ(lf.lfCharSet, SHIFTJIS_CHARSET);
    EXPECT_EQ(lf.lfFaceName, "IPAGothic");
}

// Each setter is called at least twice, so the second result proves that the first value was kept.
TEST(DC, SettersReturnThePreviousValue) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CTraceDC dc(&buffer, {});
    EXPECT_EQ(dc.SetMapMode(MM_LOENGLISH), MM_TEXT);
    EXPECT_EQ(dc.SetMapMode(MM_LOENGLISH), MM_LOENGLISH);
    // An unknown mode returns 0 and changes nothing, as the getter on the next line confirms.
    // SetBkMode(0) below behaves the same way.
    EXPECT_EQ(dc.SetMapMode(99), 0);
    EXPECT_EQ(dc.GetMapMode(), MM_LOENGLISH);
    EXPECT_EQ(dc.SetBkMode(TRANSPARENT), OPAQUE);
    EXPECT_EQ(dc.SetBkMode(0), 0);
    EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
    EXPECT_EQ(dc.SetBkColor(RGB(1, 2, 3)), RGB(255, 255, 255));
    EXPECT_EQ(dc.SetBkColor(0), RGB(1, 2, 3));
    EXPECT_EQ(dc.SetTextColor(RGB(255, 0, 0)), 0u);
    EXPECT_EQ(dc.SetTextColor(0), RGB(255, 0, 0));
    EXPECT_EQ(dc.MoveTo(5, -6), (CPoint{0, 0}));
    EXPECT_EQ(dc.MoveTo(7, 8), (CPoint{5, -6}));
    // Drawing a line moves the current position to its end point, where the next LineTo would
    // start.
    dc.LineTo(9, 10);
    EXPECT_EQ(dc.GetCurrentPosition(), (CPoint{9, 10}));
    EXPECT_EQ(dc.SetWindowOrg(3, -4), (CPoint{0, 0}));
    EXPECT_EQ(dc.SetWindowOrg(0, 0), (CPoint{3, -4}));
}

TEST(DC, SelectObjectReturnsWhatWasSelected) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CTraceDC dc(&buffer, {});
    CFont* pStockFont = dc.GetCurrentFont();
    CPen* pStockPen = dc.GetCurrentPen();

    const LOGFONT lf1 = MakeLogFont(-13, "FixedSys");
    const LOGFONT lf2 = MakeLogFont(-20, "ＭＳ 明朝");
    // fontEmpty is never created; it stands for an object without a font behind it.
    CFont font1, font2, fontEmpty;
    font1.CreateFontIndirect(&lf1);
    font2.CreateFontIndirect(&lf2);
    EXPECT_EQ(dc.SelectObject(&font1), pStockFont);
    EXPECT_EQ(dc.SelectObject(&font2), &font1);
    // The cast picks the overload, since a bare nullptr would fit fonts and pens alike. Null and
    // uncreated objects both return nullptr and leave font2 selected.
    EXPECT_EQ(dc.SelectObject(static_cast<CFont*>(nullptr)), nullptr);
    EXPECT_EQ(dc.SelectObject(&fontEmpty), nullptr);
    EXPECT_EQ(dc.GetCurrentFont(), &font2);
    // The stock pointer stays valid and can be selected again. This also releases font2, which is
    // declared after dc and therefore destroyed before it.
    EXPECT_EQ(dc.SelectObject(pStockFont), &font2);
    EXPECT_TRUE(dc.IsStockFont(dc.GetCurrentFont()));
    EXPECT_FALSE(dc.IsStockFont(&font1));

    CPen pen1(PS_DOT, 1, RGB(255, 0, 0));
    CPen pen2(PS_SOLID, 5, RGB(0, 0, 255));
    CPen penEmpty;
    EXPECT_EQ(dc.SelectObject(&pen1), pStockPen);
    EXPECT_EQ(dc.SelectObject(&pen2), &pen1);
    EXPECT_EQ(dc.SelectObject(static_cast<CPen*>(nullptr)), nullptr);
    EXPECT_EQ(dc.SelectObject(&penEmpty), nullptr);
    EXPECT_EQ(dc.GetCurrentPen(), &pen2);
    // As with the fonts, going back to the stock pen leaves dc without a pointer to a pen that is
    // destroyed first.
    EXPECT_EQ(dc.SelectObject(pStockPen), &pen2);
    EXPECT_EQ(dc.GetCurrentPen()->GetWidth(), 0);
}

// Text extents in MM_LOENGLISH are the same on the trace and on painters of any resolution.
TEST(DC, TextExtentIsTheSameOnEveryDevice) {
    const struct {
        LOGFONT lf;
        QString strText;
        // In hundredths of an inch, rounded to whole units. "abcd" at -13 is 4 * 6.5 = 26 wide and
        // 13 * 1.0757 = 13.98, so 14, high. Height 0 gives the same size as -13. A positive 43 is
        // the cell height, so the em is 43 / 1.0757 = 39.97 and one full-width character is 40
        // wide.
        CSize expected;
    } cases[] = {
        // IPAGothic: half-width 0.5 em, full-width 1 em, cell 1.0757 em.
        {MakeLogFont(-13, "FixedSys"), "abcd", {26, 14}},
        {MakeLogFont(-13, "FixedSys"), QString::fromUtf8("名刺"), {26, 14}},
        {MakeLogFont(-100, "ＭＳ ゴシック"), QString::fromUtf8("ｱｲｳ 123"), {350, 108}},
        {MakeLogFont(-100, "ＭＳ 明朝"), QString::fromUtf8("名"), {100, 110}},
        {MakeLogFont(0, "FixedSys"), "ab", {13, 14}},
        {MakeLogFont(43, "FixedSys"), QString::fromUtf8("名"), {40, 43}},
    };
    QImage image(10, 10, QImage::Format_RGB32);
    for (const auto& c : cases) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        CTraceDC trace(&buffer, {});
        trace.SetMapMode(MM_LOENGLISH);
        CFont font;
        font.CreateFontIndirect(&c.lf);
        trace.SelectObject(&font);
        EXPECT_EQ(trace.GetTextExtent(c.strText), c.expected) << c.strText.toStdString();
        for (double dDpi : {72.0, 96.0, 100.0, 300.0, 1200.0}) {
            // Painter and context end with each pass, as an image can have just one active painter
            // at a time. The resolution comes from the arguments and not from the image.
            QPainter painter(&image);
            CPainterDC dc(&painter, dDpi, dDpi, QRectF(0, 0, 10, 10));
            dc.SetMapMode(MM_LOENGLISH);
            dc.SelectObject(&font);
            EXPECT_EQ(dc.GetTextExtent(c.strText), c.expected) << dDpi;
        }
    }
}

// The stock font keeps 10 pt whatever the unit: two full-width characters are 28 hundredths of an
// inch, which in MM_TEXT at 300 dpi means about 84 pixels.
TEST(DC, StockFontKeepsItsPhysicalSizeInMmText) {
    QImage image(10, 10, QImage::Format_RGB32);
    QPainter painter(&image);
    const QString str = QString::fromUtf8("名刺");
    for (double dDpi : {100.0, 200.0, 300.0}) {
        CPainterDC dc(&painter, dDpi, dDpi, QRectF(0, 0, 10, 10));
        EXPECT_DOUBLE_EQ(dc.LogicalPerInch(), dDpi); // MM_TEXT: one unit per pixel
        const CSize sizePixels = dc.GetTextExtent(str);
        dc.SetMapMode(MM_LOENGLISH);
        EXPECT_DOUBLE_EQ(dc.LogicalPerInch(), 100.0);
        const CSize sizeUnits = dc.GetTextExtent(str);
        EXPECT_EQ(sizeUnits.cx, 28);
        EXPECT_NEAR(sizePixels.cx, sizeUnits.cx * dDpi / 100.0, 1.0) << dDpi;
        // sizeUnits is already rounded to whole units, and half a unit is 1.5 pixels at 300 dpi,
        // hence the margin.
        EXPECT_NEAR(sizePixels.cy, sizeUnits.cy * dDpi / 100.0, 1.5) << dDpi;
    }
}

} // namespace
