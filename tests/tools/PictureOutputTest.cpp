// Pictures in zarvok-print's output: a bitmap embedded once however many pages show it, an SVG
// kept as vectors, the trace's records and the warning for a picture gone from the folder.
#include "TempProfile.h"
#include "TestBytes.h"
#include "ToolRun.h"
#include "settings/PictureFolder.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// Runs zarvok-print as a child process on a temporary profile with one picture and checks its PDF,
// SVG, PNG and trace. The fixture's AddPicture puts the bytes in the picture folder and points the
// profile's Picture1 keys at them, so it must come before the run that is to show them. RunPrint
// hands back exit code, stdout and stderr, with -1 for a process that did not end normally.
// ReadOut then fetches an output file by its name in the profile's directory.
CRun RunPrint(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(ZARVOK_BIN_DIR) + "/zarvok-print", args);
    EXPECT_TRUE(process.waitForFinished(300000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

// A photograph-like logo: noise does not compress, so the file is mostly the picture.
QByteArray NoisePng(int nWidth, int nHeight) {
    QImage image(nWidth, nHeight, QImage::Format_RGB32);
    // A fixed seed gives the same pixels in every run, so the file sizes compared below do not
    // vary by chance.
    QRandomGenerator random(27);
    for (int y = 0; y < nHeight; ++y) {
        auto* pLine = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < nWidth; ++x)
            pLine[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
    }
    return PngOf(image);
}

class PictureOutputTest : public ::testing::Test {
protected:
    CTempProfile m_profile;
    QString Out(const QString& strName) const { return m_profile.Dir() + "/" + strName; }
    // A second call in one test overwrites the Picture1 keys, so the newer picture takes the older
    // one's place. The returned name is the folder's own, by which a test can find the stored file
    // again.
    QString AddPicture(const QByteArray& bytes, const QString& strType) {
        QString strName;
        EXPECT_EQ(CPictureFolder(QFile::encodeName(m_profile.Path())).Add(bytes, strType, &strName),
                  CPictureFolder::EResult::Ok);
        m_profile.Set("Default", "Picture1", strName);
        m_profile.Set("Default", "Picture1xpos", "10");
        m_profile.Set("Default", "Picture1ypos", "20");
        m_profile.Set("Default", "Picture1Width", "120");
        m_profile.Set("Default", "Picture1Height", "90");
        return strName;
    }
    QByteArray ReadOut(const QString& strName) const {
        QFile file(Out(strName));
        // A file that cannot be opened reads as empty, so a test must rule that out before a count
        // of 0 means anything.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(PictureOutputTest, ABitmapIsEmbeddedOncePerJob) {
    // 10 MB of picture against about a kilobyte a page.
    const QByteArray png = NoisePng(2000, 1700);
    AddPicture(png, "png");
    m_profile.Set("Default", "MaxPage", "10");
    ASSERT_EQ(RunPrint({"--profile", m_profile.Path(), Out("ten.pdf")}).nExit, 0);
    // Only the page count changes between the two runs, so the difference in size is the cost of
    // 90 more pages.
    m_profile.Set("Default", "MaxPage", "100");
    const CRun run = RunPrint({"--profile", m_profile.Path(), Out("hundred.pdf")});
    ASSERT_EQ(run.nExit, 0) << run.err.toStdString();
    const QByteArray ten = ReadOut("ten.pdf");
    const QByteArray hundred = ReadOut("hundred.pdf");
    ASSERT_GT(ten.size(), png.size() / 2) << "the picture is in the file";
    // One percent of about 10 MB leaves some 100 kB for 90 pages; a second copy of the picture
    // would double the file.
    EXPECT_LT(double(hundred.size()), ten.size() * 1.01)
        << "10 pages: " << ten.size() << " bytes, 100 pages: " << hundred.size();
    // A PDF image is a stream object, whose dictionary stands uncompressed in the file, so a
    // search of the raw bytes finds it.
    EXPECT_EQ(hundred.count("/Subtype /Image"), 1);
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
}

TEST_F(PictureOutputTest, AnSvgStaysVectorAndABitmapShowsInPng) {
    AddPicture("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 40 30\">"
               "<rect width=\"40\" height=\"30\" fill=\"#00f\"/></svg>",
               "svg");
    ASSERT_EQ(RunPrint({"--profile", m_profile.Path(), Out("svg.pdf")}).nExit, 0);
    const QByteArray pdf = ReadOut("svg.pdf");
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_EQ(pdf.count("/Subtype /Image"), 0) << "drawn as paths, not as a picture";

    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    AddPicture(PngOf(red), "png");
    ASSERT_EQ(RunPrint({"--profile", m_profile.Path(), Out("card.svg")}).nExit, 0);
    QFile svg(Out("card.svg"));
    // Either name is accepted, with the page number or without.
    if (!svg.exists())
        svg.setFileName(Out("card-1.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_EQ(svg.readAll().count("<image"), 8) << "the bitmap on each card of an SVG page";
    ASSERT_EQ(RunPrint({"--profile", m_profile.Path(), Out("card.png")}).nExit, 0);
    QImage page(Out("card-1.png"));
    if (page.isNull())
        page.load(Out("card.png"));
    ASSERT_FALSE(page.isNull());
    // The first card's corner is 15 units right and 5 down of the printable area; the picture
    // sits 10 right and 20 down of it, 120 × 90.
    const double dScale = page.width() / 826.0;
    // The scale is pixels per unit. For a page 1652 pixels wide it is 2, and the picture's centre,
    // 85 right and 70 down, falls on pixel (170, 140).
    const QPoint ptInside(int((15 + 10 + 60) * dScale), int((5 + 20 + 45) * dScale));
    // The picture's right edge is at 15 + 10 + 120 = 145 units, so 155 lies ten units beyond it.
    const QPoint ptOutside(int((15 + 10 + 130) * dScale), int((5 + 20 + 45) * dScale));
    EXPECT_EQ(page.pixelColor(ptInside), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(ptOutside), QColor(Qt::white));
}

TEST_F(PictureOutputTest, TheTraceRecordsEachPictureAndAGoneOneIsToldOnce) {
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(Qt::green);
    const QByteArray png = PngOf(image);
    const QString strName = AddPicture(png, "png");
    CRun run = RunPrint({"--profile", m_profile.Path(), "-"});
    ASSERT_EQ(run.nExit, 0);
    int nPictures = 0;
    // The empty piece after the last line break parses to an empty object, has no "op" and is
    // skipped.
    for (const QByteArray& line : run.out.split('\n')) {
        const QJsonObject record = QJsonDocument::fromJson(line).object();
        if (record["op"].toString() != "picture")
            continue;
        ++nPictures;
        // The hash is of the PNG file's bytes as they were added, not of the decoded pixels.
        EXPECT_EQ(record["hash"].toString(),
                  QCryptographicHash::hash(png, QCryptographicHash::Sha256).toHex());
    }
    EXPECT_EQ(nPictures, 8);

    // Only the file goes; the profile still names it in Picture1.
    ASSERT_TRUE(QFile::remove(QFileInfo(m_profile.Path()).path() + "/zarvok-pictures/" + strName));
    // Three pages of eight cards would show the picture 24 times, so a single mention on stderr
    // proves the warning is not repeated by card or page.
    m_profile.Set("Default", "MaxPage", "3");
    run = RunPrint({"--profile", m_profile.Path(), "-"});
    ASSERT_EQ(run.nExit, 0) << "the cards print without it";
    EXPECT_FALSE(run.out.contains("\"picture\""));
    EXPECT_EQ(run.err.count(strName.toUtf8()), 1) << run.err.toStdString();
}
