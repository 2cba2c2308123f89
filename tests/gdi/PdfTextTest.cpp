/*
 * Draws one line of text through Qt's PDF writer, lets a CPdfTextRecord rewrite the file, and
 * compares the glyph-to-text maps before and after. The record has to be given the glyph run while
 * the page is drawn, because FixTail then works from the finished bytes and what was noted. The
 * checks search the raw PDF bytes for these maps.
 */
#include "gdi/PdfText.h"

#include <QBuffer>
#include <QFont>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <gtest/gtest.h>

namespace {

// A one-page PDF of Qt's engine with str drawn in IPAMincho, its glyphs noted in pRecord.
QByteArray Pdf(const QString& str, CPdfTextRecord* pRecord) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // This scope ends the painter first and then the writer, so the document is complete
        // before the buffer is read.
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        QFont font(QStringLiteral("IPAMincho"));
        font.setPixelSize(200);
        const QRawFont raw = QRawFont::fromFont(font);
        QGlyphRun run;
        run.setRawFont(raw);
        const QList<quint32> glyphs = raw.glyphIndexesForString(str);
        run.setGlyphIndexes(glyphs);
        QList<QPointF> positions;
        for (qsizetype i = 0; i < glyphs.size(); ++i)
            positions.append(QPointF(200.0 * i, 0));
        run.setPositions(positions);
        if (pRecord)
            pRecord->AddGlyphRun(run, str);
        painter.drawGlyphRun(QPointF(100, 300), run);
    }
    return buffer.data();
}

QByteArray ToUnicodeOf(const QByteArray& pdf) {
    const qsizetype nStart = pdf.indexOf("begincmap");
    return pdf.mid(nStart, pdf.indexOf("endcmap", nStart) - nStart);
}

TEST(PdfText, TheMapComesFromTheTextsDrawn) {
    CPdfTextRecord record;
    const QByteArray pdf = Pdf(QString::fromUtf8("山田 太郎"), &record);
    // Qt's own map reads the space as a tab.
    EXPECT_TRUE(ToUnicodeOf(pdf).contains("<0009>"));
    QByteArray fixed;
    ASSERT_TRUE(record.FixTail(pdf, 0, &fixed));
    const QByteArray map = ToUnicodeOf(fixed);
    for (const char* psz : {"<5C71>", "<7530>", "<0020>", "<592A>", "<90CE>"})
        EXPECT_TRUE(map.contains(psz)) << psz;
    EXPECT_FALSE(map.contains("<0009>"));
    EXPECT_TRUE(fixed.contains("/BaseFont /") && !fixed.contains("/BaseFont /IPAMincho"));

    // From any offset of the file on: the table's places move with it.
    const qsizetype nCut = pdf.indexOf("/Type /FontDescriptor");
    // Steps back from the font descriptor to the start of its object's line, so that the tail
    // begins at an object number and not in the middle of an object.
    const qsizetype nObject = pdf.lastIndexOf("\n", pdf.lastIndexOf(" 0 obj", nCut)) + 1;
    QByteArray tail;
    ASSERT_TRUE(record.FixTail(pdf.mid(nObject), nObject, &tail));
    EXPECT_EQ(pdf.left(nObject) + tail, fixed);
}

TEST(PdfText, GlyphsTheRecordCannotAccountForKeepQtsMap) {
    CPdfTextRecord other;
    Pdf(QString::fromUtf8("東京"), &other);
    const QByteArray pdf = Pdf(QString::fromUtf8("山田 太郎"), nullptr);
    QByteArray fixed;
    ASSERT_TRUE(other.FixTail(pdf, 0, &fixed));
    EXPECT_EQ(ToUnicodeOf(fixed), ToUnicodeOf(pdf));
    // Not a file of Qt's engine: nothing is changed.
    QByteArray out = "untouched";
    EXPECT_FALSE(other.FixTail("%PDF-1.4\nno table\n", 0, &out));
    // The whole file passed as if it began at byte 10 puts the table's offsets ten bytes off, and
    // a refusal must leave the output as it was.
    EXPECT_FALSE(other.FixTail(pdf, 10, &out));
    EXPECT_EQ(out, "untouched");
}

} // namespace
