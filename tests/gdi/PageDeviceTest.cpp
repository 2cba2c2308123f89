/*
 * Runs the devices that CreateFileDevice makes for PDF, PNG and SVG against real files in
 * temporary directories. DrawPages sends pages through a CPainterDC and then finishes the device,
 * and the tests read the results back as bytes, images or XML, or through the poppler tools. Other
 * tests make creating, saving or writing fail and look for the path or the reason in the error.
 * The order that matters is to create the device, start and end the pages, finish, and then read
 * what was written.
 */
#include "gdi/PageDevice.h"
#include "FileTestUtil.h"
#include "Render.h"
#include "gdi/PainterDC.h"

#include "ErrnoText.h"
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

namespace {

const QPageSize kA4(QPageSize::A4);

// Draws nPages pages, each with its page number as text and a line, through the device.
bool DrawPages(CPageDevice* pDevice, int nFirst, int nLast) {
    // A page that fails to start or end stops the drawing at once, without a call to Finish, so
    // GetError is read right after that failure.
    CPainterDC dc(pDevice);
    dc.SetMapMode(MM_LOENGLISH);
    const LOGFONT lf = MakeLogFont(-20, "FixedSys");
    CFont font;
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    for (int nPage = nFirst; nPage <= nLast; ++nPage) {
        if (!dc.StartPage(nPage))
            return false;
        dc.TextOut(50, -50, QString::fromUtf8("名刺 page %1").arg(nPage));
        // One unit is 1/100 inch and y grows upwards, so the line lies one inch below the top; at
        // 100 dpi that is pixel row 100.
        dc.MoveTo(50, -100);
        dc.LineTo(400, -100);
        if (!dc.EndPage(nPage))
            return false;
    }
    return pDevice->Finish();
}

// The number goes in only when the job has more than one page, before the last dot of the file
// name and without leading zeros: page 10 of 12 gives out-10. A dot in a directory's name starts
// no extension, and a name without an extension gets the number at its end.
TEST(PageDevice, PageFileNames) {
    const struct {
        const char* pszPath;
        int nPage;
        int nCount;
        const char* pszExpected;
    } cases[] = {
        {"out.png", 1, 1, "out.png"},
        {"out.png", 7, 1, "out.png"},
        {"out.png", 1, 3, "out-1.png"},
        {"out.png", 2, 3, "out-2.png"},
        {"/a.b/out.svg", 10, 12, "/a.b/out-10.svg"},
        {"dir/x.tar.png", 2, 2, "dir/x.tar-2.png"},
        {"OUT.PNG", 3, 5, "OUT-3.PNG"},
        {"out", 2, 2, "out-2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PageFileName(c.pszPath, c.nPage, c.nCount), c.pszExpected) << c.pszPath;
}

TEST(PageDevice, PdfHasAllPagesInOneFileWithEmbeddedFonts) {
    QTemporaryDir dir;
    // The extension is in capitals, so choosing the format must not depend on case.
    const QString strPath = dir.filePath("cards.PDF");
    QString strError;
    auto pDevice = CreateFileDevice(strPath, kA4, 300, 3, &strError);
    ASSERT_TRUE(pDevice) << strError.toStdString();
    EXPECT_DOUBLE_EQ(pDevice->DpiX(), 300);
    EXPECT_NEAR(pDevice->SurfaceInches().width(), 210 / 25.4, 0.01);
    EXPECT_NEAR(pDevice->SurfaceInches().height(), 297 / 25.4, 0.01);
    ASSERT_TRUE(DrawPages(pDevice.get(), 1, 3)) << pDevice->GetError().toStdString();
    pDevice.reset();

    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    // The byte after /Page is part of the search because /Type /Pages, a node of the page tree,
    // would be counted otherwise.
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "),
              3);

    if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    const QString strInfo = RunTool("pdfinfo", {strPath});
    EXPECT_TRUE(strInfo.contains(QRegularExpression("Pages:\\s+3\\n"))) << strInfo.toStdString();
    // A4 is 210 / 25.4 * 72 = 595.28 by 841.89 points, so the pattern takes the height as 841.89
    // or rounded to 842.
    EXPECT_TRUE(
        strInfo.contains(QRegularExpression("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts")))
        << strInfo.toStdString();
    const QString strFonts = RunTool("pdffonts", {strPath});
    EXPECT_TRUE(strFonts.contains("IPAGothic")) << strFonts.toStdString();
    // pdffonts ends a line with the embedded, subset and unicode columns and two numbers for the
    // object, so the first "no" of the pattern can only be the embedded column.
    EXPECT_FALSE(strFonts.contains(QRegularExpression(" no +(yes|no) +(yes|no) +\\d+ +\\d+\\n")))
        << "a font is not embedded:\n"
        << strFonts.toStdString();
    const QString strText = RunTool("pdftotext", {strPath, "-"});
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(strText.contains(QString::fromUtf8("名刺 page %1").arg(n)))
            << strText.toStdString();
}

TEST(PageDevice, PngWritesOneImagePerPage) {
    QTemporaryDir dir;
    const QString strPath = dir.filePath("sheet.png");
    QString strError;
    auto pDevice = CreateFileDevice(strPath, kA4, 100, 2, &strError);
    ASSERT_TRUE(pDevice) << strError.toStdString();
    ASSERT_TRUE(DrawPages(pDevice.get(), 1, 2));
    EXPECT_FALSE(QFile::exists(strPath));
    for (int n = 1; n <= 2; ++n) {
        const QImage image(dir.filePath(QStringLiteral("sheet-%1.png").arg(n)));
        ASSERT_FALSE(image.isNull()) << n;
        // 210 mm are 826.8 pixels at 100 dpi and 297 mm are 1169.3, each rounded to the nearest;
        // 100 dpi are 3937.008 dots a metre.
        EXPECT_EQ(image.size(), QSize(827, 1169));
        EXPECT_EQ(image.dotsPerMeterX(), 3937);
        EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
        // The line at y = -100 from x = 50 to 400.
        EXPECT_LT(qGray(image.pixel(200, 100)), 128);
        EXPECT_EQ(image.pixel(200, 102), qRgb(255, 255, 255));
        EXPECT_FALSE(InkBox(image, IsInk).isEmpty());
    }

    // A single page keeps the name as given.
    auto pSingle = CreateFileDevice(dir.filePath("one.png"), kA4, 50, 1, &strError);
    ASSERT_TRUE(pSingle);
    // The page drawn is number 4, yet the name stays plain: the count of 1 given at creation
    // decides that, not the page's number.
    ASSERT_TRUE(DrawPages(pSingle.get(), 4, 4));
    EXPECT_EQ(QImage(dir.filePath("one.png")).size(), QSize(413, 585));
    EXPECT_FALSE(QFile::exists(dir.filePath("one-4.png")));
}

TEST(PageDevice, SvgWritesOneDocumentPerPage) {
    QTemporaryDir dir;
    const QString strPath = dir.filePath("sheet.svg");
    QString strError;
    auto pDevice = CreateFileDevice(strPath, kA4, 100, 3, &strError);
    ASSERT_TRUE(pDevice) << strError.toStdString();
    // Pages 2 and 3 of 3 are drawn, so the file numbers have to come from the page numbers and not
    // from a count of pages written; page 1, never started, leaves no file.
    ASSERT_TRUE(DrawPages(pDevice.get(), 2, 3));
    EXPECT_FALSE(QFile::exists(dir.filePath("sheet-1.svg")));
    for (int n = 2; n <= 3; ++n) {
        QFile file(dir.filePath(QStringLiteral("sheet-%1.svg").arg(n)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << n;
        const QByteArray svg = file.readAll();
        QXmlStreamReader xml(svg);
        ASSERT_TRUE(xml.readNextStartElement()) << n;
        EXPECT_EQ(xml.name(), QLatin1String("svg"));
        const QXmlStreamAttributes attrs = xml.attributes();
        // The viewBox counts pixels at the device's resolution while the width is the paper's 210
        // mm, so the drawing keeps its true size.
        EXPECT_EQ(attrs.value("viewBox"), QLatin1String("0 0 827 1169"));
        EXPECT_TRUE(attrs.value("width").startsWith(QLatin1String("210")))
            << attrs.value("width").toString().toStdString();
        // The reader stops at the first error, so reading to the end shows whether the whole
        // document is well formed.
        while (!xml.atEnd())
            xml.readNext();
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        EXPECT_TRUE(svg.contains(QStringLiteral("page %1").arg(n).toUtf8()));
    }
}

TEST(PageDevice, ErrorsNameThePathAndTheReason) {
    QTemporaryDir dir;
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const struct {
        QString strPath;
        int nDpi;
        // The reasons with a capital letter are the system's own texts for ENOENT and ENOTDIR and
        // belong to the PDF paths; the PNG and SVG paths get a directory message in other words.
        const char* pszReason;
    } cases[] = {
        {"/nonexistent-zarvok/out.pdf", 300, "No such file or directory"},
        {"/nonexistent-zarvok/out.png", 300, "no such directory"},
        {dir.filePath("plain/out.svg"), 300, "no such directory"},
        {dir.filePath("plain/out.pdf"), 300, "Not a directory"},
        {dir.filePath("out.txt"), 300, "unknown format .txt"},
        {dir.filePath("out"), 300, "no file extension"},
        {dir.filePath("out.png"), 0, "invalid resolution"},
    };
    for (const auto& c : cases) {
        QString strError;
        EXPECT_EQ(CreateFileDevice(c.strPath, kA4, c.nDpi, 1, &strError), nullptr)
            << c.strPath.toStdString();
        EXPECT_TRUE(strError.contains(QDir::toNativeSeparators(c.strPath)))
            << strError.toStdString();
        EXPECT_TRUE(HasReason(strError, c.pszReason)) << strError.toStdString();
    }
    QString strError;
    EXPECT_EQ(CreateFileDevice(dir.filePath("x.pdf"), QPageSize(), 300, 1, &strError), nullptr);
    EXPECT_TRUE(strError.contains("invalid page size"));
}

TEST(PageDevice, PageThatCannotBeSavedIsReported) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("gone"));
    const QString strPath = dir.filePath("gone/out.png");
    QString strError;
    auto pDevice = CreateFileDevice(strPath, kA4, 30, 2, &strError);
    ASSERT_TRUE(pDevice);
    // The directory has to exist for the creation to succeed and to be gone before the first page
    // is saved; this moves the failure from CreateFileDevice to the drawing.
    ASSERT_TRUE(QDir(dir.filePath("gone")).removeRecursively());
    EXPECT_FALSE(DrawPages(pDevice.get(), 1, 2));
    // The error names the page's own file, out-1.png, and not the out.png that was asked for.
    EXPECT_TRUE(pDevice->GetError().contains(dir.filePath("gone/out-1.png")))
        << pDevice->GetError().toStdString();

    auto pSvg = CreateFileDevice(dir.filePath("svg/out.svg"), kA4, 30, 1, &strError);
    EXPECT_FALSE(pSvg);
    ASSERT_TRUE(QDir(dir.path()).mkdir("svg"));
    pSvg = CreateFileDevice(dir.filePath("svg/out.svg"), kA4, 30, 1, &strError);
    ASSERT_TRUE(pSvg);
    ASSERT_TRUE(QDir(dir.filePath("svg")).removeRecursively());
    EXPECT_FALSE(DrawPages(pSvg.get(), 1, 1));
    EXPECT_TRUE(pSvg->GetError().contains("out.svg"));
}

// A file that stops growing part way through a write (a disk that fills up; here the process's
// limit on a file's size) is reported with the system's reason, for a PDF and for a page's PNG.
TEST(PageDevice, AWriteThatStopsShortGivesTheSystemsReason) {
    QTemporaryDir dir;
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Past the limit a write is cut short, then fails with EFBIG instead of the signal.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered, so it can be raised again without privileges.
    struct rlimit small = old;
    small.rlim_cur = 3000 + 37;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    for (const char* pszName : {"big.pdf", "big.png"}) {
        SCOPED_TRACE(pszName);
        QString strError;
        auto pDevice = CreateFileDevice(dir.filePath(pszName), kA4, 300, 1, &strError);
        ASSERT_TRUE(pDevice) << strError.toStdString();
        EXPECT_FALSE(DrawPages(pDevice.get(), 1, 1));
        EXPECT_TRUE(HasReason(pDevice->GetError(), EnglishErrno(EFBIG)))
            << pDevice->GetError().toStdString();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The limit is put back first, so no write can meet the small limit with the signal active
    // again.
    std::signal(SIGXFSZ, oldSignal);
    // Hidden files count too, as a temporary file may have a name that starts with a dot.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << "nothing aside";
}

// Each file of a job that is a FIFO or a device gets the pages straight, and stays what it is;
// nothing is written aside. The names are CP932 bytes, as a Windows share gives them.
TEST(PageDevice, FilesThatAreFifosOrDevicesAreWrittenStraightInto) {
    QTemporaryDir dir;
    // 0x96 cannot begin a character in UTF-8, so the name is built and compared as bytes.
    const QByteArray base = QFile::encodeName(dir.path()) + "/\x96\xBC\x8E\x68"; // 名刺
    const struct {
        const char* pszExt;
        QByteArrayList files;
        const char* pszEnd; // once at the end of each file
    } cases[] = {
        {"pdf", {".pdf"}, "%%EOF"},
        {"png", {"-1.png", "-2.png"}, "IEND"},
        {"svg", {"-1.svg", "-2.svg"}, "</svg>"},
    };
    // A node of the full device of the test's own: the real one is never named.
    const QByteArray full = QFile::encodeName(dir.path()) + "/full";
    // Making a device node needs privileges; without them this is false and the part that writes
    // to the full device is left out.
    const bool bFull =
        ::geteuid() == 0 && ::mknod(full.constData(), S_IFCHR | 0666, makedev(1, 7)) == 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszExt);
        std::vector<std::unique_ptr<CFifoReader>> readers;
        for (const QByteArray& file : c.files) {
            ASSERT_EQ(::mkfifo((base + file).constData(), 0644), 0);
            // Opening a FIFO for writing normally waits until someone has it open for reading, so
            // the readers are set up before the device.
            readers.push_back(std::make_unique<CFifoReader>(base + file));
        }
        QString strError;
        auto pDevice = CreateFileDevice(base + "." + c.pszExt, kA4, 30, 2, &strError);
        ASSERT_TRUE(pDevice) << strError.toStdString();
        EXPECT_TRUE(DrawPages(pDevice.get(), 1, 2)) << pDevice->GetError().toStdString();
        // A reader sees the end of a FIFO only when its writers have closed it, so the device goes
        // first.
        pDevice.reset();
        for (size_t i = 0; i < readers.size(); ++i) {
            const QByteArray bytes = readers[i]->Take();
            EXPECT_EQ(bytes.count(c.pszEnd), 1) << c.files[int(i)].constData();
            if (QByteArray(c.pszExt) == "pdf") {
                EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") +
                              bytes.count("/Type /Page "),
                          2);
            }
            // A finished file renamed over the FIFO would show as a regular file here.
            EXPECT_EQ(FileType(base + c.files[int(i)]), S_IFIFO);
        }
        QByteArrayList names = {"full"};
        for (const QByteArray& file : c.files)
            names.append(base.mid(base.lastIndexOf('/') + 1) + file);
        std::sort(names.begin(), names.end());
        if (!bFull)
            names.removeOne("full");
        EXPECT_EQ(Entries(QFile::encodeName(dir.path())), names) << "nothing aside";

        if (bFull) {
            for (const QByteArray& file : c.files) {
                // The FIFOs give way to links of the same names, so the expected listing stays as
                // it is; the relative target is looked up in the link's own directory.
                ASSERT_EQ(::unlink((base + file).constData()), 0);
                ASSERT_EQ(::symlink("full", (base + file).constData()), 0);
            }
            pDevice = CreateFileDevice(base + "." + c.pszExt, kA4, 30, 2, &strError);
            ASSERT_TRUE(pDevice) << strError.toStdString();
            EXPECT_FALSE(DrawPages(pDevice.get(), 1, 2));
            EXPECT_TRUE(HasReason(pDevice->GetError(), EnglishErrno(ENOSPC)))
                << pDevice->GetError().toStdString();
            pDevice.reset();
            EXPECT_EQ(FileType(full), S_IFCHR);
            EXPECT_EQ(Entries(QFile::encodeName(dir.path())), names) << "nothing aside";
        }
        for (const QByteArray& file : c.files)
            ::unlink((base + file).constData());
    }
}

} // namespace
