// zarvok-print's files draw 𠮷 and colour emoji from the fallback faces, each format alike.
#include "TempProfile.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Used for zarvok-print and both converters alike; pixel counts compare only between images of the
// same resolution.
constexpr int kDpi = 100;

// Failures are recorded with EXPECT, as ASSERT cannot be used in a function that returns a value.
// The caller therefore goes on, with whatever output there was.
QString RunProgram(const QString& strProgram, const QStringList& args) {
    QProcess process;
    process.start(strProgram, args);
    EXPECT_TRUE(process.waitForFinished(120000)) << strProgram.toStdString();
    EXPECT_EQ(process.exitCode(), 0)
        << strProgram.toStdString() << ": " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Measures the distance between the strongest and weakest channel. Black, white and the greys of
// smoothed text give 0, while a yellow such as (255, 200, 0) gives 255.
bool IsColourful(QRgb rgb) {
    const int nMax = std::max({qRed(rgb), qGreen(rgb), qBlue(rgb)});
    const int nMin = std::min({qRed(rgb), qGreen(rgb), qBlue(rgb)});
    return nMax - nMin > 80;
}

bool IsDark(QRgb rgb) {
    return qGray(rgb) < 128;
}

int Count(const QImage& image, bool (*fnMatch)(QRgb)) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += fnMatch(image.pixel(x, y)) ? 1 : 0;
    }
    return n;
}

// Puts one name with both a rare kanji and an emoji into a profile, prints it to a chosen format
// and turns the result into pixels. The output lands in the profile's temporary directory, where
// later steps of a test can open it again.
class GlyphOutput : public ::testing::Test {
protected:
    GlyphOutput() {
        m_profile.Set("Default", "氏名1", QString::fromUtf8("𠮷田 太郎 😀"));
        m_profile.Set("Default", "氏名1xpos", "40");
        m_profile.Set("Default", "氏名1ypos", "60");
        m_profile.Set("Default", "氏名1Font", "-24 0 0 0 400 0 0 0 128 0 0 0 17 0");
        m_profile.Set("Default", "氏名1FontFace", "ＭＳ 明朝");
        m_profile.Set("Default", "MaxPage", "1");
    }
    QString Out(const QString& strName) const { return m_profile.Dir() + "/" + strName; }
    // The page as the format's own viewer shows it, at kDpi.
    QImage Print(const QString& strName) {
        const QString strFile = Out(strName);
        RunProgram(ZARVOK_BIN_DIR "/zarvok-print",
                   {"--profile", m_profile.Path(), "--dpi", QString::number(kDpi), strFile});
        const QString strPng = Out(strName + ".png");
        // pdftoppm appends ".png" to the name it is given, so the suffix is cut off first:
        // cards.pdf.png is passed as cards.pdf. For SVG, a white background is asked for so that
        // empty areas compare with the PNG's paper.
        if (strName.endsWith(".pdf"))
            RunProgram("pdftoppm", {"-r", QString::number(kDpi), "-png", "-singlefile", strFile,
                                    strPng.chopped(4)});
        else if (strName.endsWith(".svg"))
            RunProgram("rsvg-convert",
                       {"--dpi-x", QString::number(kDpi), "--dpi-y", QString::number(kDpi),
                        "--background-color", "white", "--output", strPng, strFile});
        // A file that is missing or cannot be read gives a null image, which the test checks for
        // before counting.
        return QImage(strName.endsWith(".png") ? strFile : strPng)
            .convertToFormat(QImage::Format_RGB32);
    }
    QString Text(const QString& strName) {
        QFile file(Out(strName));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    CTempProfile m_profile;
};

TEST_F(GlyphOutput, PdfSvgAndPngShowTheSameFallbackGlyphs) {
    // The PNG needs no converter and serves as the reference for the other two formats.
    const QImage png = Print("cards.png");
    ASSERT_FALSE(png.isNull());
    const int nColourful = Count(png, IsColourful);
    const int nDark = Count(png, IsDark);
    // Eight cards, each with one emoji of a quarter inch.
    EXPECT_GT(nColourful, 8 * 200);

    for (const char* pszName : {"cards.pdf", "cards.svg"}) {
        SCOPED_TRACE(pszName);
        const QImage image = Print(pszName);
        ASSERT_FALSE(image.isNull());
        // Allows for a page width rounded differently by each converter.
        EXPECT_LE(std::abs(image.width() - png.width()), 1);
        EXPECT_NEAR(Count(image, IsColourful), nColourful, nColourful / 10);
        EXPECT_NEAR(Count(image, IsDark), nDark, nDark / 10);
    }

    // Relies on the cards.pdf and cards.svg that the loop above left behind.
    const QString strFonts = RunProgram("pdffonts", {Out("cards.pdf")});
    EXPECT_TRUE(strFonts.contains(QRegularExpression("NotoSerifCJKjp-Regular\\s.*\\syes\\s")))
        << strFonts.toStdString();
    EXPECT_GE(RunProgram("pdfimages", {"-list", Out("cards.pdf")}).count(" smask "), 8)
        << "the emoji as pictures";

    const QString strSvg = Text("cards.svg");
    // The kanji must remain text in the named fallback family; [^>]* keeps the match within a
    // single tag.
    EXPECT_GE(strSvg.count(QRegularExpression(
                  QString::fromUtf8("font-family=\"Noto Serif CJK JP\"[^>]*>\\s*𠮷</text>"))),
              8);
    EXPECT_GE(strSvg.count("<image "), 8);
}

} // namespace
