// Pictures decoded for drawing: PNG, JPEG and SVG by their own bytes, every kind of bad file
// refused before it is drawn, and the drawing itself through the device context.
#include "gdi/Picture.h"

#include "Render.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace {

QByteArray Encode(const QImage& image, const char* pszFormat) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, pszFormat);
    return bytes;
}

// The left half is red and the rest white, so a 40 × 20 logo is red for x from 0 to 19.
QImage Logo(int nWidth = 40, int nHeight = 20) {
    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.fillRect(0, 0, nWidth / 2, nHeight, Qt::red);
    return image;
}

// The checksum a PNG chunk carries, worked out bit by bit: it starts from all ones, takes the low
// bit first and is inverted at the end.
quint32 Crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : bytes) {
        // Without the cast a byte above 0x7F could be sign-extended and flip the upper 24 bits of
        // crc as well.
        crc ^= uchar(ch);
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

// PNG stores its numbers with the highest byte first: 5001 is 0x1389 and becomes 00 00 13 89.
QByteArray BigEndian(quint32 n) {
    return QByteArray(1, char(n >> 24)) + char(n >> 16) + char(n >> 8) + char(n);
}

// The length counts the data alone, while the checksum covers type and data but not the length. An
// empty IEND therefore has length 0 and still carries a checksum.
QByteArray Chunk(const QByteArray& type, const QByteArray& data) {
    return BigEndian(quint32(data.size())) + type + data + BigEndian(Crc32(type + data));
}

// A PNG whose header claims nWidth × nHeight, with one row of data only.
QByteArray ClaimedPng(quint32 nWidth, quint32 nHeight) {
    // After the two sizes come 8 bits a channel, colour type 2 (RGB) and three zeros for
    // compression, filter and interlace, 13 bytes in all. The explicit 5 is needed because the
    // literal holds zero bytes, at which a plain C string would end.
    const QByteArray header =
        BigEndian(nWidth) + BigEndian(nHeight) + QByteArray("\x08\x02\0\0\0", 5);
    return QByteArray("\x89PNG\r\n\x1a\n") + Chunk("IHDR", header) + Chunk("IDAT", "x") +
           Chunk("IEND", {});
}

// The fill refers to the gradient in the same file, so a check for outside references must let
// url(#g) through. With no width or height given, the natural size has to come from the viewBox,
// 200 × 100. The %1 is where each case puts its own elements.
const char kSvg[] = "<?xml version=\"1.0\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"0 0 200 100\">"
                    "<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"red\"/>"
                    "</linearGradient></defs>"
                    "<rect width=\"200\" height=\"100\" fill=\"url(#g)\"/>%1</svg>";

QByteArray Svg(const char* pszInside) {
    return QString::fromLatin1(kSvg).arg(QLatin1String(pszInside)).toUtf8();
}

} // namespace

TEST(Picture, GoodFilesDecodeByTheirOwnBytes) {
    // The last case has a local link and an inline data URL, neither of which leaves the file. Its
    // AAAA decodes to three zero bytes, which are no image, yet the SVG as a whole must still be
    // accepted.
    const struct {
        QByteArray bytes;
        const char* pszType;
        bool bVector;
        QSizeF size;
    } cases[] = {
        {Encode(Logo(), "PNG"), "png", false, {40, 20}},
        {Encode(Logo(30, 60), "JPEG"), "jpg", false, {30, 60}},
        {Svg(""), "svg", true, {200, 100}},
        {Svg("<use xlink:href=\"#g\"/><image href=\"data:image/png;base64,AAAA\"/>"),
         "svg",
         true,
         {200, 100}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CPicture::TypeOf(c.bytes), c.pszType);
        std::shared_ptr<const CPicture> pPicture;
        // This has to be an ASSERT, as the checks below dereference the picture.
        ASSERT_EQ(CPicture::Decode(c.bytes, c.pszType, &pPicture), CPicture::EError::None)
            << c.pszType;
        ASSERT_TRUE(pPicture);
        EXPECT_EQ(pPicture->IsVector(), c.bVector);
        EXPECT_EQ(pPicture->GetNaturalSize(), c.size);
        EXPECT_EQ(pPicture->GetHash().size(), 64);
        // Among these types only PNG counts as lossless; the SVG, though a vector, does not.
        EXPECT_EQ(pPicture->IsLossless(), QByteArray(c.pszType) == "png");
        if (!c.bVector) {
            EXPECT_EQ(pPicture->GetImage().size(), c.size.toSize()) << "at its full resolution";
        }
    }
}

TEST(Picture, BadFilesAreRefused) {
    const QByteArray png = Encode(Logo(400, 300), "PNG");
    const QByteArray jpeg = Encode(Logo(400, 300), "JPEG");
    // Cutting 20 bytes off the PNG removes the 12 of IEND and the last 8 of the chunk before it.
    // Its first 30 bytes are the signature (8), the IHDR length, type and data (4 + 4 + 13) and
    // one byte of the checksum, so the header chunk is incomplete.
    const struct {
        const char* pszWhat;
        QByteArray bytes;
        const char* pszType;
        CPicture::EError eError;
    } cases[] = {
        {"text", "just some words", "", CPicture::EError::NotAPicture},
        {"empty", "", "", CPicture::EError::NotAPicture},
        {"a PNG under another type", png, "svg", CPicture::EError::NotAPicture},
        {"PNG cut short", png.left(png.size() - 20), "png", CPicture::EError::Truncated},
        {"PNG cut in its header", png.left(30), "png", CPicture::EError::Truncated},
        {"JPEG cut short", jpeg.left(jpeg.size() / 2), "jpg", CPicture::EError::Truncated},
        {"PNG of too many pixels", ClaimedPng(5001, 5000), "png", CPicture::EError::TooManyPixels},
        {"PNG of garbage chunks", QByteArray("\x89PNG\r\n\x1a\n") + Chunk("IEND", {}), "png",
         CPicture::EError::NotAPicture},
        {"SVG with an outside image", Svg("<image xlink:href=\"/etc/logo.png\"/>"), "svg",
         CPicture::EError::OutsideReference},
        {"SVG with a file URL", Svg("<image href=\"file:///tmp/a.png\"/>"), "svg",
         CPicture::EError::OutsideReference},
        {"SVG with a web URL", Svg("<use href=\"http://example.com/a.svg#x\"/>"), "svg",
         CPicture::EError::OutsideReference},
        {"SVG with a script", Svg("<script>alert(1)</script>"), "svg",
         CPicture::EError::OutsideReference},
        {"SVG with an event", Svg("<rect onload=\"x()\" width=\"1\" height=\"1\"/>"), "svg",
         CPicture::EError::OutsideReference},
        {"SVG with an outside fill", Svg("<rect fill=\"url(other.svg#p)\" width=\"1\"/>"), "svg",
         CPicture::EError::OutsideReference},
        {"SVG with a style import", Svg("<style>@import url(x.css);</style>"), "svg",
         CPicture::EError::OutsideReference},
        {"SVG with an entity",
         "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<svg xmlns=\"http://www.w3.org/2000/svg\"><text>&x;</text></svg>",
         "svg", CPicture::EError::OutsideReference},
        {"SVG cut short", Svg("").left(120), "svg", CPicture::EError::NotAPicture},
        {"XML that is no SVG", "<?xml version=\"1.0\"?><html><svg/></html>", "",
         CPicture::EError::NotAPicture},
    };
    for (const auto& c : cases) {
        // Declared inside the loop so that each case starts with a null pointer; a refused file
        // must leave it null.
        std::shared_ptr<const CPicture> pPicture;
        EXPECT_EQ(CPicture::Decode(c.bytes, c.pszType, &pPicture), c.eError) << c.pszWhat;
        EXPECT_FALSE(pPicture) << c.pszWhat;
    }
}

// 5000 × 5000 is 25,000,000 pixels. One column more, 5001 × 5000, is refused as TooManyPixels in
// the test of bad files, so the two tests together fix the limit from both sides.
TEST(Picture, TheLimitItselfStillDecodes) {
    // The size is read from the header; a picture at the limit is taken.
    const QByteArray png = Encode(Logo(5000, 5000), "PNG");
    std::shared_ptr<const CPicture> pPicture;
    EXPECT_EQ(CPicture::Decode(png, "png", &pPicture), CPicture::EError::None);
}

// Rendered through the device context: stretched over its box, cut at the clip, and a large
// photograph scaled down for pixels looks as the whole one would.
TEST(Picture, DrawsIntoItsBoxWithinTheClip) {
    // The box is 40 pixels wide, so the first picture is drawn at its own size and the second is
    // reduced a hundredfold. Both must give the same rectangles.
    for (const int nWidth : {40, 4000}) {
        QImage source(nWidth, nWidth / 2, QImage::Format_RGB32);
        source.fill(Qt::blue);
        // The temporary painter is gone at the end of this statement, so the painting is finished
        // before the image is encoded.
        QPainter(&source).fillRect(0, 0, nWidth / 2, nWidth / 2, Qt::red);
        std::shared_ptr<const CPicture> pPicture;
        ASSERT_EQ(CPicture::Decode(Encode(source, "PNG"), "png", &pPicture),
                  CPicture::EError::None);
        // At 100 dpi one unit is one pixel: box (10, -10)-(50, -30), clip to x < 40.
        const QImage image = RenderImage(100, {60, 40}, [&](CDC& dc) {
            // Heights are negative because y grows upwards here, so -10 to -30 in the box means
            // pixel rows 10 to 29 of the image.
            dc.DrawPicture({10, -10, 50, -30}, {0, 0, 40, -40}, pPicture);
        });
        // The red half takes x from 10 to 29 of the box and lies wholly inside the clip, so all 20
        // columns remain.
        EXPECT_EQ(InkBox(image, [](QRgb rgb) { return IsNear(rgb, qRgb(255, 0, 0)); }),
                  QRect(10, 10, 20, 20))
            << nWidth;
        // The blue half would run from x 30 to 49, but the clip ends at 40, which leaves 10 of its
        // 20 columns.
        EXPECT_EQ(InkBox(image, [](QRgb rgb) { return IsNear(rgb, qRgb(0, 0, 255)); }),
                  QRect(30, 10, 10, 20))
            << nWidth << ": cut at the clip";
    }
}
