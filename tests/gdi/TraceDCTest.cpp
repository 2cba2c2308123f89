/*
 * Checks the records CTraceDC writes for drawing calls, one JSON object per line. Tests draw
 * through the DC into a memory buffer, then compare the lines byte for byte, so key order and
 * spacing are part of what is fixed; where only the values matter, the line is parsed instead. The
 * last test swaps the buffer for devices that refuse the data.
 */
#include "gdi/TraceDC.h"
#include "Render.h"

#include <QBuffer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// In MM_LOENGLISH units this is 8.27 by 11.69 inches, an A4 sheet; the bottom is negative because
// y grows upwards.
const CRect kPage{0, 0, 827, -1169};

// Keeps a DC together with the buffer it writes to, already in the mapping mode that suits kPage.
class CTraceRecorder {
public:
    CTraceRecorder() {
        m_buffer.open(QIODevice::WriteOnly);
        m_pDC = std::make_unique<CTraceDC>(&m_buffer, kPage);
        m_pDC->SetMapMode(MM_LOENGLISH);
    }
    CTraceDC& DC() { return *m_pDC; }
    QList<QByteArray> Lines() const {
        // Splitting "a\nb\n" gives "a", "b" and an empty last part, which is taken off here. An
        // empty buffer splits into one empty part, so a DC that recorded nothing gives an empty
        // list.
        QList<QByteArray> lines = m_buffer.data().split('\n');
        EXPECT_EQ(lines.takeLast(), QByteArray()); // every record ends its line
        return lines;
    }

private:
    // Declared before the DC so that it is destroyed after it; the DC holds a pointer to this
    // buffer.
    QBuffer m_buffer;
    std::unique_ptr<CTraceDC> m_pDC;
};

TEST(TraceDC, RecordsTheDocumentedFormat) {
    CTraceRecorder rec;
    CTraceDC& dc = rec.DC();
    ASSERT_TRUE(dc.StartPage(1));
    const LOGFONT lf = MakeLogFont(-13, "FixedSys", 1);
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    CFont* pOld = dc.SelectObject(&font);
    dc.TextOut(15, -5, "No.1");
    // The font is destroyed before the recorder, so it is taken out of the DC first.
    dc.SelectObject(pOld);
    dc.MoveTo(10, -5);
    dc.LineTo(756, -5);
    ASSERT_TRUE(dc.EndPage(1));
    EXPECT_TRUE(dc.IsOk());

    const QList<QByteArray> lines = rec.Lines();
    // Selecting objects, MoveTo and EndPage add no lines of their own: only the page start, the
    // text and the line do.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], R"({"op":"page","n":1})");
    EXPECT_EQ(
        lines[1],
        R"({"op":"text","x":15,"y":-5,"text":"No.1","color":0,"bkmode":"opaque","font":{"height":-13,"width":0,"escapement":0,"orientation":0,"weight":400,"italic":0,"underline":0,"strikeout":0,"charset":128,"outprecision":1,"clipprecision":2,"quality":1,"pitchandfamily":1,"face":"FixedSys"}})");
    EXPECT_EQ(
        lines[2],
        R"({"op":"line","x1":10,"y1":-5,"x2":756,"y2":-5,"pen":{"style":"solid","width":0,"color":0}})");
}

TEST(TraceDC, FontFieldsInOrderAndNullForTheStockFont) {
    CTraceRecorder rec;
    CTraceDC& dc = rec.DC();
    // Apart from the three flags set to 1, the fields have different values, so a value written
    // under another field's key shows up.
    LOGFONT lf;
    lf.lfHeight = 20;
    lf.lfWidth = -7;
    lf.lfEscapement = 900;
    lf.lfOrientation = 450;
    lf.lfWeight = 700;
    lf.lfItalic = 1;
    lf.lfUnderline = 1;
    lf.lfStrikeOut = 1;
    lf.lfCharSet = 0;
    lf.lfOutPrecision = 3;
    lf.lfClipPrecision = 4;
    lf.lfQuality = 5;
    lf.lfPitchAndFamily = 0x31;
    lf.lfFaceName = QString::fromUtf8("ＭＳ 明朝");
    CFont font;
    font.CreateFontIndirect(&lf);
    // The colour is recorded as one number with red in the lowest byte: 1 + 2 * 256 + 3 * 65536 =
    // 197121.
    dc.SetTextColor(RGB(1, 2, 3));
    dc.SetBkMode(TRANSPARENT);
    dc.TextOut(-3, 4, "a");
    CFont* pStock = dc.SelectObject(&font);
    dc.TextOut(-3, 4, "b");
    // Putting back the object that SelectObject returned makes the font null again, while the text
    // colour and background mode stay as set.
    dc.SelectObject(pStock);
    dc.TextOut(0, 0, "c");

    const QList<QByteArray> lines = rec.Lines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(
        lines[0],
        R"({"op":"text","x":-3,"y":4,"text":"a","color":197121,"bkmode":"transparent","font":null})");
    EXPECT_EQ(
        lines[1],
        QByteArray(
            R"({"op":"text","x":-3,"y":4,"text":"b","color":197121,"bkmode":"transparent","font":{"height":20,"width":-7,"escapement":900,"orientation":450,"weight":700,"italic":1,"underline":1,"strikeout":1,"charset":0,"outprecision":3,"clipprecision":4,"quality":5,"pitchandfamily":49,"face":")") +
            QString::fromUtf8("ＭＳ 明朝").toUtf8() + "\"}}");
    EXPECT_EQ(
        lines[2],
        R"({"op":"text","x":0,"y":0,"text":"c","color":197121,"bkmode":"transparent","font":null})");
}

// Quotes and backslashes get a backslash, control characters the four-digit form with lower-case
// hex, even where JSON has a short one such as \n. Slashes and Japanese text stay as they are, in
// UTF-8.
TEST(TraceDC, EscapesStrings) {
    const struct {
        QString strText;
        QByteArray json;
    } cases[] = {
        {"plain", R"("plain")"},
        {"say \"hi\"", R"("say \"hi\"")"},
        {"C:\\dir", R"("C:\\dir")"},
        {"a\nb\tc\rd", R"("a\u000ab\u0009c\u000dd")"},
        {QString(QChar(0x01)) + QChar(0x1F), R"("\u0001\u001f")"},
        {"a/b", R"("a/b")"},
        {QString::fromUtf8("名刺 ～①"), "\"" + QString::fromUtf8("名刺 ～①").toUtf8() + "\""},
        {"", R"("")"},
    };
    for (const auto& c : cases) {
        CTraceRecorder rec;
        rec.DC().TextOut(1, 2, c.strText);
        const QList<QByteArray> lines = rec.Lines();
        // A raw newline in the text would break the record in two and fail here.
        ASSERT_EQ(lines.size(), 1);
        const QByteArray expected = R"({"op":"text","x":1,"y":2,"text":)" + c.json +
                                    R"(,"color":0,"bkmode":"opaque","font":null})";
        EXPECT_EQ(lines[0], expected) << c.strText.toStdString();
        // And it reads back as the same text.
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(lines[0], &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << lines[0].toStdString();
        EXPECT_EQ(doc.object().value("text").toString(), c.strText);
    }
}

// The pen is recorded as it was created: the dashed pen of width 2 keeps its style, though GDI
// itself draws dashes only with thin pens. Blue is the highest byte of a colour, so RGB(0, 0, 255)
// becomes 255 * 65536 = 16711680.
TEST(TraceDC, PenStylesWidthsAndColours) {
    const struct {
        int nStyle;
        int nWidth;
        COLORREF color;
        const char* pszPen;
    } cases[] = {
        {PS_SOLID, 0, RGB(0, 0, 0), R"({"style":"solid","width":0,"color":0})"},
        {PS_SOLID, 3, RGB(0, 0, 255), R"({"style":"solid","width":3,"color":16711680})"},
        {PS_DOT, 1, RGB(255, 0, 0), R"({"style":"dot","width":1,"color":255})"},
        {PS_DASHDOT, 1, RGB(255, 0, 0), R"({"style":"dashdot","width":1,"color":255})"},
        {PS_DASHDOTDOT, 1, RGB(0, 255, 0), R"({"style":"dashdotdot","width":1,"color":65280})"},
        {PS_DASH, 2, RGB(255, 255, 255), R"({"style":"dash","width":2,"color":16777215})"},
    };
    for (const auto& c : cases) {
        CTraceRecorder rec;
        CPen pen;
        ASSERT_TRUE(pen.CreatePen(c.nStyle, c.nWidth, c.color));
        rec.DC().SelectObject(&pen);
        rec.DC().MoveTo(1, -2);
        rec.DC().LineTo(3, -4);
        const QList<QByteArray> lines = rec.Lines();
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0], QByteArray(R"({"op":"line","x1":1,"y1":-2,"x2":3,"y2":-4,"pen":)") +
                                c.pszPen + "}");
    }
}

TEST(TraceDC, EachLineToIsOneRecordFromTheCurrentPosition) {
    CTraceRecorder rec;
    CTraceDC& dc = rec.DC();
    dc.SetWindowOrg(100, -200); // records stay in the coordinates the caller passed
    dc.MoveTo(0, 0);
    dc.LineTo(10, 0);
    // LineTo moves the current position to its end point, so this line starts at (10, 0) without
    // another MoveTo.
    dc.LineTo(10, -10);
    // Each coordinate fits in 32 bits, but the distance between the two ends, 4000000000, does not
    // fit in an int.
    dc.MoveTo(-2000000000, 2000000000);
    dc.LineTo(2000000000, -2000000000);
    const QList<QByteArray> lines = rec.Lines();
    ASSERT_EQ(lines.size(), 3);
    const int expected[3][4] = {
        {0, 0, 10, 0}, {10, 0, 10, -10}, {-2000000000, 2000000000, 2000000000, -2000000000}};
    for (int i = 0; i < 3; ++i) {
        const QJsonObject obj = QJsonDocument::fromJson(lines[i]).object();
        EXPECT_EQ(obj.value("op").toString(), "line");
        EXPECT_EQ(obj.value("x1").toInteger(), expected[i][0]);
        EXPECT_EQ(obj.value("y1").toInteger(), expected[i][1]);
        EXPECT_EQ(obj.value("x2").toInteger(), expected[i][2]);
        EXPECT_EQ(obj.value("y2").toInteger(), expected[i][3]);
    }
}

TEST(TraceDC, PagesAreNumberedAsStarted) {
    CTraceRecorder rec;
    // Starting at 3 shows that the record carries the number passed to StartPage and not a count
    // of pages so far.
    for (int n : {3, 4, 5}) {
        ASSERT_TRUE(rec.DC().StartPage(n));
        ASSERT_TRUE(rec.DC().EndPage(n));
    }
    EXPECT_EQ(rec.Lines(), (QList<QByteArray>{R"({"op":"page","n":3})", R"({"op":"page","n":4})",
                                              R"({"op":"page","n":5})"}));
    // The clip box is still the rectangle given to the constructor after three pages.
    EXPECT_EQ(rec.DC().GetClipBox(), kPage);
}

// Three ways to fail: a device that refuses writes, no device at all, and one that accepts data
// but cannot store it. StartPage and EndPage return the failure, and IsOk reports it afterwards.
TEST(TraceDC, WriteFailureIsReported) {
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    CTraceDC dcReadOnly(&readOnly, kPage);
    // Nothing has been written yet, so the DC still counts as good; the first record is what
    // fails.
    EXPECT_TRUE(dcReadOnly.IsOk());
    EXPECT_FALSE(dcReadOnly.StartPage(1));
    EXPECT_FALSE(dcReadOnly.IsOk());

    CTraceDC dcNone(nullptr, kPage);
    // Drawing without a device must not crash, and IsOk is how the caller learns that the record
    // was lost.
    dcNone.TextOut(0, 0, "x");
    EXPECT_FALSE(dcNone.IsOk());

    // A full disk shows when the buffer is flushed at the end of the page.
    QFile full("/dev/full");
    // Only systems with this device, such as Linux, run the rest; the checks above have already
    // been made by then.
    if (!full.open(QIODevice::WriteOnly))
        GTEST_SKIP() << "no /dev/full";
    CTraceDC dcFull(&full, kPage);
    // The short record still fits in QFile's own buffer, so starting the page succeeds and the
    // error comes out only in EndPage.
    ASSERT_TRUE(dcFull.StartPage(1));
    dcFull.TextOut(0, 0, "x");
    EXPECT_FALSE(dcFull.EndPage(1));
    EXPECT_FALSE(dcFull.IsOk());
}

} // namespace
