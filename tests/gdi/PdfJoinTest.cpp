// Parts of a PDF job joined into one file: the pages in the order they were dealt, every
// reference and the cross-reference table right, a picture
// drawn in several parts kept once, and parts that are not what the engine writes refused.
#include "gdi/PdfJoin.h"
#include "Render.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A picture with a transparent half, so that it has a mask; one image, which a part's writer
// holds once.
const QImage& Picture() {
    static const QImage image = [] {
        QImage picture(60, 40, QImage::Format_ARGB32);
        picture.fill(Qt::transparent);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 30; ++x)
                picture.setPixel(x, y, qRgba(200, 30 + x, 40 + y, 255));
        return picture;
    }();
    return image;
}

// Part nPart of nParts as Qt's writer makes it: the job's pages nPart + 1, nPart + 1 + nParts,
// and so on up to nJobPages, each saying its number, with the picture on each when bPicture.
QByteArray Part(int nPart, int nParts, int nJobPages, bool bPicture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(QStringLiteral("job"));
    writer.setResolution(72);
    writer.setPageSize(QPageSize(QPageSize::A7));
    QPainter painter;
    for (int nPage = nPart + 1; nPage <= nJobPages; nPage += nParts) {
        if (!painter.isActive())
            painter.begin(&writer);
        else
            writer.newPage();
        painter.drawText(20, 40, QStringLiteral("page %1").arg(nPage));
        painter.drawLine(10, 50 + nPage, 100, 50 + nPage);
        if (bPicture)
            painter.drawImage(QRect(20, 80, 60, 40), Picture());
    }
    if (painter.isActive())
        painter.end();
    return bytes;
}

// The parts, joined: true with the file's bytes.
bool Join(const QList<QByteArray>& parts, QByteArray* pOut, QString* pError) {
    std::vector<std::unique_ptr<QBuffer>> buffers;
    std::vector<QIODevice*> devices;
    for (const QByteArray& part : parts) {
        buffers.push_back(std::make_unique<QBuffer>());
        buffers.back()->setData(part);
        buffers.back()->open(QIODevice::ReadOnly);
        devices.push_back(buffers.back().get());
    }
    pOut->clear();
    QBuffer out(pOut);
    out.open(QIODevice::WriteOnly);
    return JoinPdfParts(devices, &out, pError);
}

// Every object of the cross-reference table starts where the table says.
void ExpectTableRight(const QByteArray& pdf) {
    const qsizetype nStart = pdf.lastIndexOf("startxref");
    ASSERT_GE(nStart, 0);
    const qint64 nXref = pdf.mid(nStart + 9).simplified().split(' ').value(0).toLongLong();
    ASSERT_TRUE(pdf.mid(nXref).startsWith("xref\n0 "));
    const QList<QByteArray> lines = pdf.mid(nXref).split('\n');
    const int nObjects = lines[1].simplified().split(' ').value(1).toInt();
    ASSERT_GT(nObjects, 3);
    for (int i = 1; i < nObjects; ++i) {
        const QByteArray& line = lines[2 + i];
        if (line.at(17) != 'n')
            continue;
        EXPECT_TRUE(
            pdf.mid(line.left(10).toLongLong()).startsWith(QByteArray::number(i) + " 0 obj"))
            << "object " << i;
    }
    EXPECT_TRUE(pdf.contains("trailer\n<<\n/Size " + QByteArray::number(nObjects)));
}

TEST(PdfJoin, PagesComeInTheOrderTheyWereDealt) {
    // Seven pages dealt to three parts: 3, 2 and 2; and four pages to six parts, two empty.
    const struct {
        int nParts;
        int nPages;
    } cases[] = {{3, 7}, {6, 4}, {1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nParts);
        QList<QByteArray> parts;
        for (int i = 0; i < c.nParts; ++i)
            parts.append(i < c.nPages ? Part(i, c.nParts, c.nPages, false) : QByteArray());
        QByteArray pdf;
        QString strError;
        ASSERT_TRUE(Join(parts, &pdf, &strError)) << strError.toStdString();
        ExpectTableRight(pdf);
        EXPECT_TRUE(pdf.contains("/Count " + QByteArray::number(c.nPages) + "\n"));
        EXPECT_TRUE(pdf.contains("/Title (")) << "the first part's document information";

        if (QStandardPaths::findExecutable("pdftotext").isEmpty())
            GTEST_SKIP() << "poppler-utils not installed";
        QTemporaryDir dir;
        QFile file(dir.filePath("job.pdf"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size());
        file.close();
        for (int nPage = 1; nPage <= c.nPages; ++nPage) {
            const QString strText =
                RunTool("pdftotext", {"-f", QString::number(nPage), "-l", QString::number(nPage),
                                      file.fileName(), "-"});
            EXPECT_EQ(strText.simplified(), QStringLiteral("page %1").arg(nPage));
        }
    }
}

// The same picture in three parts is in the file once, with its mask, and every page shows it
// as its part did.
TEST(PdfJoin, APictureInSeveralPartsIsKeptOnce) {
    QList<QByteArray> parts;
    for (int i = 0; i < 3; ++i)
        parts.append(Part(i, 3, 6, true));
    ASSERT_EQ(parts[1].count("/Subtype /Image"), 2) << "a picture and its mask in each part";
    QByteArray pdf;
    QString strError;
    ASSERT_TRUE(Join(parts, &pdf, &strError)) << strError.toStdString();
    ExpectTableRight(pdf);
    EXPECT_EQ(pdf.count("/Subtype /Image"), 2);

    if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    QTemporaryDir dir;
    auto save = [&](const QString& strName, const QByteArray& bytes) {
        QFile file(dir.filePath(strName));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(save("job.pdf", pdf));
    ASSERT_TRUE(save("part2.pdf", parts[2]));
    auto render = [&](const QString& strName, int nPage) {
        const QString strPrefix = dir.filePath(strName + QString::number(nPage));
        RunTool("pdftoppm", {"-r", "72", "-f", QString::number(nPage), "-l", QString::number(nPage),
                             "-png", "-singlefile", dir.filePath(strName), strPrefix});
        return QImage(strPrefix + ".png");
    };
    // Job page 6 is the third part's second page.
    const QImage joined = render("job.pdf", 6);
    const QImage part = render("part2.pdf", 2);
    ASSERT_FALSE(joined.isNull());
    EXPECT_TRUE(joined == part);
    EXPECT_EQ(qRed(joined.pixel(30, 90)), 200) << "the picture is drawn";
}

TEST(PdfJoin, PartsThatAreNotTheEnginesAreRefused) {
    const QByteArray one = Part(0, 2, 3, false);
    const QByteArray two = Part(1, 2, 3, false);
    const struct {
        const char* pszCase;
        QList<QByteArray> parts;
    } cases[] = {
        {"not a PDF", {QByteArray("hello, world\n"), two}},
        {"cut short", {one.left(one.size() / 2), two}},
        {"the later part has more pages", {two, one}},
        {"a part after an empty one", {one, QByteArray(), two}},
        {"no part has pages", {QByteArray(), QByteArray()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        QByteArray pdf;
        QString strError;
        EXPECT_FALSE(Join(c.parts, &pdf, &strError));
        EXPECT_FALSE(strError.isEmpty());
    }
}

} // namespace
