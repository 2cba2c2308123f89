// Printing through a real CUPS queue: a cupsd of the test's own, run as the user running the
// tests, with queues on cups-pdf's PPD whose backend writes each job as a PDF. The pages that
// come out of it must be the pages zarvok-print draws, moved by the printer's unprintable
// margins; a queue that cannot take the job must say so.
#include "AppFixture.h"
#include "PdfText.h"

#include "dialogs/AlignmentDlg.h"
#include "dialogs/PrintSidesDlg.h"
#include "gdi/printer/PrintSpooler.h"
#include "platform/FrameworkIds.h"
#include "platform/PreviewView.h"
#include "settings/DesignReader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#if __has_include(<cups/cups.h>)
#include <cups/cups.h>
#define ZARVOK_TEST_LIBCUPS 1
#endif
#include <unistd.h>

namespace {

const char kQueue[] = "zarvok-test";
// A queue whose PPD puts A4's printable area 0.25 in from the left and 0.5 in from the top.
const char kMarginQueue[] = "zarvok-margins";
const char kPpd[] = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
// A queue whose PPD prints on both faces of the paper.
const char kDuplexQueue[] = "zarvok-duplex";
// The device of every queue: the backend below.
const char kUri[] = "zarvok-pdf:/";

// The server's home: the program must reach this server and no other, from its first call into
// CUPS, so the path is set before main.
QString CupsDir() {
    // The process id keeps two runs apart. The string is a function-local static because
    // s_bServerSet below already asks for it during static initialization.
    static const QString s_strDir =
        QDir::tempPath() + QStringLiteral("/zarvok-cups-%1").arg(getpid());
    return s_strDir;
}
// Nothing reads the bool; its initializer exists to run qputenv before main. Tools started later,
// such as lpadmin and lpstat, inherit the variable and so talk to the same server.
const bool s_bServerSet = [] {
    qputenv("CUPS_SERVER", (CupsDir() + "/cups.sock").toLocal8Bit());
    return true;
}();

// Replaces the file's content; a short write counts as failure. An empty array gives an empty file
// and true.
bool WriteFile(const QString& strPath, const QByteArray& bytes) {
    QFile file(strPath);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// The folder the test's backend writes each job into, as job-<id>.pdf.
QString OutDir() {
    return CupsDir() + "/out";
}

// The queues' backend: PostScript in, the PDF that Ghostscript makes of it out, as cups-pdf
// does, but runnable by a cupsd that is not root. A URI with a path names a device the job goes
// to instead; one that is missing fails the job the way the serial backend does. Mode 0700 makes
// a root cupsd run it as root rather than as lp.
QByteArray BackendScript() {
    return "#!/bin/sh\n"
           "if [ $# -eq 0 ]; then echo 'direct zarvok-pdf \"Unknown\" \"Zarvok test PDF\"'; "
           "exit 0; fi\n"
           "port=${DEVICE_URI#zarvok-pdf:}\n"
           "if [ \"$port\" != / ]; then\n"
           "  [ -w \"$port\" ] || { echo \"ERROR: Unable to open device file $port\" >&2; exit 1; "
           "}\n"
           "  exec cat ${6:+\"$6\"} >\"$port\"\n"
           "fi\n"
           "out=" +
           QFile::encodeName(OutDir()) +
           "/job-$1\n"
           "gs -q -dBATCH -dNOPAUSE -dSAFER -dAutoRotatePages=/None -sDEVICE=pdfwrite "
           "-sOutputFile=\"$out.part\" \"${6:--}\" >&2 || exit 1\n"
           "mv \"$out.part\" \"$out.pdf\"\n";
}

// A program by name: on the PATH, or in the system folders an ordinary user's PATH may lack
// (cupsd, lpadmin and cupsenable live in /usr/sbin); empty when there is none.
QString ToolPath(const QString& strName) {
    if (strName.contains('/'))
        return strName;
    const QString strFound = QStandardPaths::findExecutable(strName);
    if (!strFound.isEmpty())
        return strFound;
    return QStandardPaths::findExecutable(strName, {"/usr/sbin", "/usr/bin", "/sbin", "/bin"});
}

int RunTool(const QString& strProgram, const QStringList& args, QString* pOutput = nullptr) {
    QProcess proc;
    proc.setProcessChannelMode(QProcess::MergedChannels);
    proc.start(ToolPath(strProgram), args);
    if (!proc.waitForFinished(60000))
        return -1;
    if (pOutput)
        *pOutput = QString::fromLocal8Bit(proc.readAll());
    return proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -1;
}

// The pages of a PDF as grey images at nDpi.
std::vector<QImage> Rasterize(const QString& strPdf, const QString& strPrefix, int nDpi) {
    // Stays empty when pdftoppm fails, which the callers notice by the number of pages.
    std::vector<QImage> pages;
    if (RunTool("pdftoppm", {"-r", QString::number(nDpi), "-gray", "-png", strPdf, strPrefix}) != 0)
        return pages;
    const QFileInfo prefix(strPrefix);
    // pdftoppm pads page numbers to one width, so order by name is page order. Files from an
    // earlier call with the same prefix would be listed too, so each call in a test needs a prefix
    // of its own.
    QStringList files =
        prefix.dir().entryList({prefix.fileName() + "-*.png"}, QDir::Files, QDir::Name);
    // DarkPixels and DifferentPixels read one byte for each pixel, hence the conversion to
    // Grayscale8.
    for (const QString& strFile : files)
        pages.push_back(
            QImage(prefix.dir().filePath(strFile)).convertToFormat(QImage::Format_Grayscale8));
    return pages;
}

// Counts the pixels darker than mid-grey. The image must be Grayscale8; a null image gives 0.
int DarkPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* p = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            n += p[x] < 128;
    }
    return n;
}

// Ink in one image with no ink within a pixel of it in the other, counted both ways: the
// spooler's filters may round a line to the next pixel row, nothing more.
int DifferentPixels(const QImage& a, const QImage& b) {
    // Only the area both images share is compared, as rounding can make one page a pixel larger.
    // With a null image that area is empty and the result is 0, so a low count alone does not
    // prove that there was something to compare.
    const QSize size = a.size().boundedTo(b.size());
    auto inkNear = [&](const QImage& image, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx;
                const int ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < size.width() && ny < size.height() &&
                    image.constScanLine(ny)[nx] < 128)
                    return true;
            }
        }
        return false;
    };
    int n = 0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if (a.constScanLine(y)[x] < 128 && !inkNear(b, x, y))
                ++n;
            if (b.constScanLine(y)[x] < 128 && !inkNear(a, x, y))
                ++n;
        }
    }
    return n;
}

// The top-left corner of a page's ink, in mm from the page corner, at nDpi.
QPointF InkOrigin(const QImage& image, int nDpi) {
    int nLeft = image.width();
    int nTop = image.height();
    for (int y = 0; y < image.height(); ++y) {
        const uchar* p = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (p[x] < 128) {
                nLeft = std::min(nLeft, x);
                nTop = std::min(nTop, y);
            }
        }
    }
    return QPointF(nLeft * 25.4 / nDpi, nTop * 25.4 / nDpi);
}

// The top-left corner of the ink in a region of page 1, in mm from the page corner, read at
// nDpi: the region starts at ptMM and is dSizeMM wide and high.
QPointF InkOriginNear(const QString& strPdf, const QString& strPrefix, const QPointF& ptMM,
                      double dSizeMM, int nDpi) {
    auto px = [&](double dMM) { return QString::number(qRound(dMM / 25.4 * nDpi)); };
    if (RunTool("pdftoppm", {"-r", QString::number(nDpi), "-f", "1", "-l", "1", "-x", px(ptMM.x()),
                             "-y", px(ptMM.y()), "-W", px(dSizeMM), "-H", px(dSizeMM), "-gray",
                             "-singlefile", "-png", strPdf, strPrefix}) != 0)
        return QPointF(-1, -1);
    const QImage image = QImage(strPrefix + ".png").convertToFormat(QImage::Format_Grayscale8);
    if (image.isNull() || DarkPixels(image) == 0)
        return QPointF(-1, -1);
    return InkOrigin(image, nDpi) + QPointF(qRound(ptMM.x() / 25.4 * nDpi) * 25.4 / nDpi,
                                            qRound(ptMM.y() / 25.4 * nDpi) * 25.4 / nDpi);
}

// The PPD of the test queues with A4's imageable area replaced.
QByteArray PpdWithImageableArea(const QByteArray& area) {
    QFile file(kPpd);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray out;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // The slash ends the size name, so only A4 itself is replaced and not other sizes whose
        // names begin with A4.
        if (line.startsWith("*ImageableArea A4/"))
            out += "*ImageableArea A4/A4: \"" + area + "\"\n";
        else
            out += line + '\n';
    }
    return out;
}

// The PPD of the test queues with a two-sided option.
QByteArray PpdWithDuplex() {
    QFile file(kPpd);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll() +
           "\n*OpenUI *Duplex/Two-Sided: PickOne\n*OrderDependency: 50 AnySetup *Duplex\n"
           "*DefaultDuplex: None\n*Duplex None/Off: \"<</Duplex false>>setpagedevice\"\n"
           "*Duplex DuplexNoTumble/Long Edge: \"<</Duplex true/Tumble false>>setpagedevice\"\n"
           "*Duplex DuplexTumble/Short Edge: \"<</Duplex true/Tumble true>>setpagedevice\"\n"
           "*CloseUI: *Duplex\n";
}

#ifdef ZARVOK_TEST_LIBCUPS
// The newest job of a queue, and what CUPS holds as its "sides"; empty when it cannot say.
QByteArray NewestJobSides(const char* pszQueue) {
    cups_job_t* pJobs = nullptr;
    const int nJobs = cupsGetJobs2(CUPS_HTTP_DEFAULT, &pJobs, pszQueue, 0, CUPS_WHICHJOBS_ALL);
    int nNewest = 0;
    for (int i = 0; i < nJobs; ++i)
        nNewest = std::max(nNewest, pJobs[i].id);
    cupsFreeJobs(nJobs, pJobs);
    if (nNewest == 0)
        return {};
    ipp_t* pRequest = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    char szUri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, szUri, sizeof(szUri), "ipp", nullptr, "localhost", 0,
                     "/jobs/%d", nNewest);
    ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, szUri);
    ippAddString(pRequest, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
                 "sides");
    ipp_t* pResponse = cupsDoRequest(CUPS_HTTP_DEFAULT, pRequest, "/");
    QByteArray sides;
    if (pResponse) {
        if (ipp_attribute_t* pSides = ippFindAttribute(pResponse, "sides", IPP_TAG_KEYWORD))
            sides = ippGetString(pSides, 0, nullptr);
        ippDelete(pResponse);
    }
    return sides;
}

#endif

class CupsPrintTest : public AppTest {
protected:
    static QProcess* s_pCupsd;
    static QString s_strSetupError;

    // Starts the test's cupsd on its configuration; empty, or why it does not run.
    static QString StartCupsd() {
        const QString strDir = CupsDir();
        s_pCupsd = new QProcess;
        s_pCupsd->setProcessChannelMode(QProcess::MergedChannels);
        s_pCupsd->start(ToolPath("cupsd"),
                        {"-f", "-c", strDir + "/cupsd.conf", "-s", strDir + "/cups-files.conf"});
        if (!s_pCupsd->waitForStarted(10000))
            return "cupsd does not start";
        QElapsedTimer timer;
        timer.start();
        while (!QFile::exists(strDir + "/cups.sock") && timer.elapsed() < 15000)
            QThread::msleep(100);
        if (!QFile::exists(strDir + "/cups.sock")) {
            s_pCupsd->waitForFinished(100);
            return "cupsd did not open its socket: " + QString::fromLocal8Bit(s_pCupsd->readAll());
        }
        return {};
    }

    static void StopCupsd() {
        s_pCupsd->terminate();
        if (!s_pCupsd->waitForFinished(10000))
            s_pCupsd->kill();
        delete s_pCupsd;
        s_pCupsd = nullptr;
    }

    static void SetUpTestSuite() {
        QDir().mkpath(CupsDir());
        const QString strDir = CupsDir();
        for (const char* pszSub : {"spool", "cache", "state", "tmp", "log", "out", "bin/backend"})
            QDir(strDir).mkpath(pszSub);
        // The server's programs are the system's, but for the backend.
        for (const char* pszSub : {"filter", "daemon", "cgi-bin", "driver", "monitor", "notifier"})
            QFile::link(QStringLiteral("/usr/lib/cups/") + pszSub, strDir + "/bin/" + pszSub);
        const QString strBackend = strDir + "/bin/backend/zarvok-pdf";
        if (!WriteFile(strBackend, BackendScript()) ||
            !QFile::setPermissions(strBackend, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner)) {
            s_strSetupError = "cannot write the backend " + strBackend;
            return;
        }
        // A root cupsd runs the filters as lp: they must reach the spool and temporary files.
        QFile::setPermissions(strDir, QFileDevice::Permissions(0x7755));
        for (const char* pszSub : {"spool", "cache"})
            QFile::setPermissions(strDir + "/" + pszSub, QFileDevice::Permissions(0x7755));
        RunTool("chmod", {"1777", strDir + "/tmp"});
        const QByteArray conf = "Listen " + (strDir + "/cups.sock").toLocal8Bit() +
                                "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                "DefaultAuthType None\n"
                                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                                "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                "  </Limit>\n</Policy>\n";
        const QByteArray files =
            "ServerRoot " + strDir.toLocal8Bit() + "\nServerBin " + strDir.toLocal8Bit() +
            "/bin\nRequestRoot " + strDir.toLocal8Bit() + "/spool\nCacheDir " +
            strDir.toLocal8Bit() + "/cache\nStateDir " + strDir.toLocal8Bit() + "/state\nTempDir " +
            strDir.toLocal8Bit() + "/tmp\nErrorLog " + strDir.toLocal8Bit() +
            "/log/error_log\nAccessLog " + strDir.toLocal8Bit() + "/log/access_log\nPageLog " +
            strDir.toLocal8Bit() + "/log/page_log\n";
        if (!WriteFile(strDir + "/cupsd.conf", conf) ||
            !WriteFile(strDir + "/cups-files.conf", files)) {
            s_strSetupError = "cannot write the cupsd configuration in " + strDir;
            return;
        }
        s_strSetupError = StartCupsd();
        if (!s_strSetupError.isEmpty())
            return;
        QString strOutput;
        if (RunTool("lpadmin", {"-p", kQueue, "-E", "-v", kUri, "-P", kPpd}, &strOutput) != 0) {
            s_strSetupError = "lpadmin cannot add the queue: " + strOutput;
            return;
        }
        // 18 pt = 0.25 in from the left, 842 - 806 = 36 pt = 0.5 in from the top.
        const QString strMarginPpd = strDir + "/margins.ppd";
        if (!WriteFile(strMarginPpd, PpdWithImageableArea("18 18 577 806")) ||
            RunTool("lpadmin", {"-p", kMarginQueue, "-E", "-v", kUri, "-P", strMarginPpd},
                    &strOutput) != 0) {
            s_strSetupError = "lpadmin cannot add the margin queue: " + strOutput;
            return;
        }
        const QString strDuplexPpd = strDir + "/duplex.ppd";
        if (!WriteFile(strDuplexPpd, PpdWithDuplex()) ||
            RunTool("lpadmin", {"-p", kDuplexQueue, "-E", "-v", kUri, "-P", strDuplexPpd},
                    &strOutput) != 0)
            s_strSetupError = "lpadmin cannot add the two-sided queue: " + strOutput;
    }

    static void TearDownTestSuite() {
        if (s_pCupsd) {
            // A job's backend logs its last lines after its file is written.
            QElapsedTimer timer;
            timer.start();
            QString strJobs = "?";
            while (!strJobs.trimmed().isEmpty() && timer.elapsed() < 30000) {
                if (RunTool("lpstat", {"-o"}, &strJobs) != 0)
                    break;
                if (!strJobs.trimmed().isEmpty())
                    QThread::msleep(100);
            }
            StopCupsd();
        }
        QDir(CupsDir()).removeRecursively();
    }

    void SetUp() override {
        for (const char* pszTool : {"cupsd", "lpadmin", "pdftoppm", "gs"}) {
            if (ToolPath(pszTool).isEmpty())
                GTEST_SKIP() << pszTool << " is not installed (scripts/setup installs it)";
        }
        if (!QFile::exists(kPpd))
            GTEST_SKIP() << "printer-driver-cups-pdf is not installed (scripts/setup installs it)";
        ASSERT_TRUE(s_strSetupError.isEmpty()) << qPrintable(s_strSetupError);

        m_profile.Set("Default", "シリアル", "No.%i");
        m_profile.Set("Default", "Initial", "1");
        m_profile.Set("Default", "Max", "100");
        m_profile.Set("Default", "MaxPage", "2");
        m_profile.Set("Default", "氏名1", "名刺 太郎");
        m_profile.Set("Default", "氏名1ypos", "60");
        m_profile.Set("Default", "氏名1xpos", "40");
        Start();
        CView::SetPrintDialogHandler([](CPrintInfo*) { return true; });
    }

    // bKeepPaper: on the paper the printer has; otherwise on A4.
    std::vector<QImage> PrintThroughQueue(const char* pszQueue, int nDpi, bool bKeepPaper = false);
    // zarvok-print's pages of the same profile, with extra arguments.
    std::vector<QImage> BatchPages(const QStringList& extra, const QString& strName, int nDpi);

    // New for each test, so Rasterize finds no page images of another test.
    QTemporaryDir m_work;
};

QProcess* CupsPrintTest::s_pCupsd = nullptr;
QString CupsPrintTest::s_strSetupError;

// Prints the sheet through queue strQueue and returns the pages that the backend wrote, at nDpi.
std::vector<QImage> CupsPrintTest::PrintThroughQueue(const char* pszQueue, int nDpi,
                                                     bool bKeepPaper) {
    QPrinter* pPrinter = m_pApp->GetPrinter();
    if (pPrinter->printerName() != pszQueue)
        pPrinter->setPrinterName(pszQueue);
    EXPECT_EQ(pPrinter->outputFormat(), QPrinter::NativeFormat);
    if (!bKeepPaper)
        pPrinter->setPageSize(QPageSize(QPageSize::A4));
    const QString strOut = OutDir();
    const QStringList before = QDir(strOut).entryList({"*.pdf"}, QDir::Files);
    EXPECT_TRUE(Frame()->SendCommand(ID_FILE_PRINT));
    EXPECT_TRUE(m_pApp->m_messages.isEmpty()) << qPrintable(m_pApp->m_messages.join('\n'));

    // The backend writes the job when the filters are done with it.
    QString strJob;
    QElapsedTimer timer;
    timer.start();
    qint64 nLastSize = -1;
    while (timer.elapsed() < 90000) {
        for (const QString& strFile : QDir(strOut).entryList({"*.pdf"}, QDir::Files)) {
            if (!before.contains(strFile))
                strJob = QDir(strOut).filePath(strFile);
        }
        if (!strJob.isEmpty()) {
            const qint64 nSize = QFileInfo(strJob).size();
            if (nSize > 0 && nSize == nLastSize && PdfPageCount(strJob) > 0)
                break;
            nLastSize = nSize;
        }
        QThread::msleep(300);
    }
    if (strJob.isEmpty()) {
        ADD_FAILURE() << "no output from " << pszQueue << " in " << qPrintable(strOut);
        return {};
    }
    const QString strCopy = m_work.filePath(QString("%1.pdf").arg(pszQueue));
    QFile::remove(strCopy);
    EXPECT_TRUE(QFile::copy(strJob, strCopy));
    QFile::remove(strJob);
    return Rasterize(strCopy, m_work.filePath(QString("%1-page").arg(pszQueue)), nDpi);
}

// Draws from the same profile file as the running program. strName names both the PDF and its page
// images, so it must differ between calls in one test. A failed run is recorded, but the function
// still returns what Rasterize finds.
std::vector<QImage> CupsPrintTest::BatchPages(const QStringList& extra, const QString& strName,
                                              int nDpi) {
    const QString strPdf = m_work.filePath(strName + ".pdf");
    QString strOutput;
    const int nExit = RunTool(
        QStringLiteral(ZARVOK_BIN_DIR) + "/zarvok-print",
        QStringList{"--profile", m_profile.Path()} + extra + QStringList{strPdf}, &strOutput);
    EXPECT_EQ(nExit, 0) << qPrintable(strOutput);
    return Rasterize(strPdf, m_work.filePath(strName + "-page"), nDpi);
}

TEST_F(CupsPrintTest, TheQueuesPagesAreTheBatchToolsPages) {
    ASSERT_TRUE(QPrinterInfo::availablePrinterNames().contains(kQueue))
        << "Qt does not see the queue";
    EXPECT_EQ(m_pApp->GetPrinterPort(m_pApp->GetPrinter()), kUri);
    const std::vector<QImage> cups = PrintThroughQueue(kQueue, 150);
    const std::vector<QImage> batch = BatchPages({}, "batch", 150);
    ASSERT_EQ(cups.size(), 2u);
    ASSERT_EQ(batch.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_LE(std::abs(cups[i].width() - batch[i].width()), 1) << "page " << i + 1;
        ASSERT_LE(std::abs(cups[i].height() - batch[i].height()), 1) << "page " << i + 1;
        EXPECT_GT(DarkPixels(batch[i]), 1000) << "page " << i + 1 << " is blank";
        EXPECT_LT(DifferentPixels(cups[i], batch[i]), 200) << "page " << i + 1;
    }
    // The pages differ (their serial numbers), and the comparison tells them apart.
    EXPECT_GT(DifferentPixels(cups[0], batch[1]), 200);
}

TEST_F(CupsPrintTest, ThePrintableAreaOfThePpdMovesThePrintedPage) {
    QPrinter* pPrinter = m_pApp->GetPrinter();
    pPrinter->setPrinterName(kMarginQueue);
    pPrinter->setPageSize(QPageSize(QPageSize::A4));
    // Preview shows the sheet where this printer puts it.
    ASSERT_TRUE(Frame()->SendCommand(ID_FILE_PRINT_PREVIEW));
    CPreviewView* pPreview = CPreviewView::GetPreview(Frame());
    ASSERT_NE(pPreview, nullptr);
    // Qt measures from the top left corner, so the PPD's top edge of 806 pt shows here as 842 -
    // 806 = 36.
    const QRectF rcPaint = pPreview->GetPageLayout().paintRect(QPageLayout::Point);
    EXPECT_NEAR(rcPaint.left(), 18, 0.01);
    EXPECT_NEAR(rcPaint.top(), 36, 0.01);
    pPreview->OnPreviewClose();

    const std::vector<QImage> cups = PrintThroughQueue(kMarginQueue, 150);
    // 0.25 in = 6.35 mm, 0.5 in = 12.7 mm.
    const std::vector<QImage> moved = BatchPages({"--offset", "6.35,12.7"}, "moved", 150);
    const std::vector<QImage> plain = BatchPages({}, "plain", 150);
    ASSERT_EQ(cups.size(), 2u);
    ASSERT_EQ(moved.size(), 2u);
    ASSERT_EQ(plain.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_GT(DarkPixels(moved[i]), 1000) << "page " << i + 1 << " is blank";
        EXPECT_LT(DifferentPixels(cups[i], moved[i]), 200) << "page " << i + 1;
        // The printed page must also be far from the unmoved one; otherwise a margin too small to
        // matter would pass.
        EXPECT_GT(DifferentPixels(cups[i], plain[i]), 2000) << "page " << i + 1;
    }
    // Shifting the batch page by 37.5 and 75 pixels gives the printed page.
    QImage white(plain[0].size(), QImage::Format_Grayscale8);
    // A new QImage holds undefined pixels, and those the shifted page does not cover must count as
    // paper.
    white.fill(255);
    QPainter painter(&white);
    // 0.25 in is 37.5 pixels at 150 dpi, and a QPoint holds whole pixels only. The lost half pixel
    // is why the limit below is 3000 and not 200.
    painter.drawImage(QPoint(37, 75), plain[0]);
    painter.end();
    EXPECT_LT(DifferentPixels(cups[0], white), 3000);
}

TEST_F(CupsPrintTest, AQueueThatCannotTakeTheJobSaysWhyAndNothingIsQueued) {
    const struct {
        const char* pszOff;
        const char* pszOn;
        const char* pszReason;
    } kCases[] = {
        {"cupsreject", "cupsaccept", "受け付けていません"},
        {"cupsdisable", "cupsenable", "停止しています"},
    };
    QPrinter* pPrinter = m_pApp->GetPrinter();
    pPrinter->setPrinterName(kQueue);
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszOff);
        // Each case expects exactly one message, so the one from the case before must go.
        m_pApp->m_messages.clear();
        ASSERT_EQ(RunTool(c.pszOff, {kQueue}), 0);
        EXPECT_TRUE(Frame()->SendCommand(ID_FILE_PRINT));
        ASSERT_EQ(m_pApp->m_messages.size(), 1);
        const QString strMessage = m_pApp->m_messages[0];
        EXPECT_TRUE(strMessage.startsWith("印刷処理を開始できませんでした。\n"))
            << qPrintable(strMessage);
        EXPECT_TRUE(strMessage.contains(QString::fromUtf8(c.pszReason))) << qPrintable(strMessage);
        EXPECT_TRUE(strMessage.contains(kQueue)) << qPrintable(strMessage);
        QString strJobs;
        // A disabled queue still accepts jobs in CUPS and holds them, so an empty list shows that
        // the program itself held the job back.
        RunTool("lpstat", {"-o", kQueue}, &strJobs);
        EXPECT_TRUE(strJobs.trimmed().isEmpty()) << qPrintable(strJobs);
        // The next case expects its own reason alone, and the print after the loop needs a working
        // queue.
        ASSERT_EQ(RunTool(c.pszOn, {kQueue}), 0);
    }
    // The program goes on: the menu still works and the queue prints again.
    m_pApp->m_messages.clear();
    // Only the number of pages matters here, so a low resolution will do.
    EXPECT_EQ(PrintThroughQueue(kQueue, 50).size(), 2u);
}

TEST_F(CupsPrintTest, APrinterRemovedBeforeTheJobSaysSo) {
    const char kGone[] = "zarvok-gone";
    ASSERT_EQ(RunTool("lpadmin", {"-p", kGone, "-E", "-v", kUri, "-P", kPpd}), 0);
    QPrinter* pPrinter = m_pApp->GetPrinter();
    pPrinter->setPrinterName(kGone);
    ASSERT_EQ(pPrinter->printerName(), kGone);
    ASSERT_EQ(RunTool("lpadmin", {"-x", kGone}), 0);
    EXPECT_TRUE(Frame()->SendCommand(ID_FILE_PRINT));
    ASSERT_EQ(m_pApp->m_messages.size(), 1);
    EXPECT_TRUE(m_pApp->m_messages[0].startsWith("印刷処理を開始できませんでした。\n"));
    EXPECT_TRUE(m_pApp->m_messages[0].contains("見つかりません"))
        << qPrintable(m_pApp->m_messages[0]);
    EXPECT_TRUE(View()->isVisible());
}

TEST_F(CupsPrintTest, APdfFileBetweenPrinterJobsStartsAtThePageCorner) {
    const int nDpi = 150;
    const std::vector<QImage> plain = BatchPages({}, "plain", nDpi);
    ASSERT_EQ(plain.size(), 2u);
    const QPointF ptPlain = InkOrigin(plain[0], nDpi);
    // 0.25 in and 0.5 in of the margin queue's PPD.
    const QPointF ptShift(6.35, 12.7);
    const double dTolerance = 25.4 / nDpi * 1.5;

    const std::vector<QImage> first = PrintThroughQueue(kMarginQueue, nDpi);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NEAR(InkOrigin(first[0], nDpi).x(), ptPlain.x() + ptShift.x(), dTolerance);
    EXPECT_NEAR(InkOrigin(first[0], nDpi).y(), ptPlain.y() + ptShift.y(), dTolerance);

    // The print dialog's "Print to File (PDF)" after the printer: accepted, its page setup puts
    // the layout it held for the printer, minimum margins and all, on the file.
    QPrinter* pPrinter = m_pApp->GetPrinter();
    const QPageLayout printerLayout = pPrinter->pageLayout();
    ASSERT_GT(printerLayout.minimumMargins().left(), 0);
    const QString strPdf = m_work.filePath("file.pdf");
    pPrinter->setOutputFormat(QPrinter::PdfFormat);
    pPrinter->setOutputFileName(strPdf);
    pPrinter->setPageLayout(printerLayout);
    EXPECT_TRUE(Frame()->SendCommand(ID_FILE_PRINT));
    EXPECT_TRUE(m_pApp->m_messages.isEmpty()) << qPrintable(m_pApp->m_messages.join('\n'));
    const std::vector<QImage> file = Rasterize(strPdf, m_work.filePath("file-page"), nDpi);
    ASSERT_EQ(file.size(), 2u);
    EXPECT_NEAR(InkOrigin(file[0], nDpi).x(), ptPlain.x(), dTolerance);
    EXPECT_NEAR(InkOrigin(file[0], nDpi).y(), ptPlain.y(), dTolerance);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_LT(DifferentPixels(file[i], plain[i]), 200) << "page " << i + 1;

    // And the printer again, with its margins back.
    pPrinter->setOutputFileName(QString());
    pPrinter->setOutputFormat(QPrinter::NativeFormat);
    const std::vector<QImage> last = PrintThroughQueue(kMarginQueue, nDpi);
    ASSERT_EQ(last.size(), 2u);
    EXPECT_NEAR(InkOrigin(last[0], nDpi).x(), ptPlain.x() + ptShift.x(), dTolerance);
    EXPECT_NEAR(InkOrigin(last[0], nDpi).y(), ptPlain.y() + ptShift.y(), dTolerance);
    EXPECT_LT(DifferentPixels(last[0], first[0]), 200);
}

TEST_F(CupsPrintTest, AJobThatCupsDropsAfterTakingItIsNotReportedAsPrinted) {
    // A PPD whose filter fails at once: CUPS stops the job.
    const QString strFailingPpd = m_work.filePath("failing.ppd");
    QByteArray ppd = PpdWithImageableArea("0 0 595 842");
    ppd.replace("*DefaultPageSize: A4",
                "*cupsFilter2: \"application/pdf application/vnd.cups-pdf 0 /bin/false\"\n"
                "*DefaultPageSize: A4");
    ASSERT_TRUE(WriteFile(strFailingPpd, ppd));
    const struct {
        const char* pszQueue;
        QStringList args;
        const char* pszReason;
    } kCases[] = {
        // The backend cannot open its port, and the queue's policy aborts the job.
        {"zarvok-abort",
         {"-v", "zarvok-pdf:/dev/zarvok-no-such-port", "-P", kPpd, "-o",
          "printer-error-policy=abort-job"},
         "印刷されずに中止されました"},
        // The same with the default policy: the printer stops and holds the job.
        {"zarvok-halt",
         {"-v", "zarvok-pdf:/dev/zarvok-no-such-port", "-P", kPpd, "-o",
          "printer-error-policy=stop-printer"},
         "停止しています"},
        {"zarvok-filter", {"-v", kUri, "-P", strFailingPpd}, "止まったまま"},
    };
    QPrinter* pPrinter = m_pApp->GetPrinter();
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.pszQueue);
        m_pApp->m_messages.clear();
        QString strOutput;
        ASSERT_EQ(RunTool("lpadmin", QStringList{"-p", c.pszQueue, "-E"} + c.args, &strOutput), 0)
            << qPrintable(strOutput);
        pPrinter->setPrinterName(c.pszQueue);
        EXPECT_TRUE(Frame()->SendCommand(ID_FILE_PRINT));
        RunTool("cancel", {"-a", c.pszQueue});
        RunTool("lpadmin", {"-x", c.pszQueue});
        ASSERT_EQ(m_pApp->m_messages.size(), 1);
        const QString strMessage = m_pApp->m_messages[0];
        EXPECT_TRUE(strMessage.startsWith("印刷処理を開始できませんでした。\n"))
            << qPrintable(strMessage);
        EXPECT_TRUE(strMessage.contains(QString::fromUtf8(c.pszReason))) << qPrintable(strMessage);
    }
    // A queue that prints is still reported as printed.
    m_pApp->m_messages.clear();
    EXPECT_EQ(PrintThroughQueue(kQueue, 50).size(), 2u);
}

TEST_F(CupsPrintTest, WithCupsdStoppedTheReasonIsThatCupsCannotBeReached) {
    QPrinter* pPrinter = m_pApp->GetPrinter();
    pPrinter->setPrinterName(kQueue);
    StopCupsd();
    EXPECT_TRUE(Frame()->SendCommand(ID_FILE_PRINT));
    const QString strRestart = StartCupsd();
    ASSERT_TRUE(strRestart.isEmpty()) << qPrintable(strRestart);
    ASSERT_EQ(m_pApp->m_messages.size(), 1);
    const QString strMessage = m_pApp->m_messages[0];
    EXPECT_TRUE(strMessage.startsWith("印刷処理を開始できませんでした。\n"))
        << qPrintable(strMessage);
    EXPECT_TRUE(strMessage.contains("CUPS")) << qPrintable(strMessage);
    EXPECT_TRUE(strMessage.contains("接続できません")) << qPrintable(strMessage);
    EXPECT_FALSE(strMessage.contains("見つかりません")) << qPrintable(strMessage);
    // The server back, the queue prints.
    m_pApp->m_messages.clear();
    EXPECT_EQ(PrintThroughQueue(kQueue, 50).size(), 2u);
}

TEST_F(CupsPrintTest, FractionalPointMarginsMoveThePageByExactlyThatMuch) {
    // 12.24 pt = 4.318 mm on every side; whole points would give 12 pt = 4.233 mm.
    const char kQueueName[] = "zarvok-fraction";
    const QString strPpd = m_work.filePath("fraction.ppd");
    ASSERT_TRUE(WriteFile(strPpd, PpdWithImageableArea("12.24 12.24 582.76 829.76")));
    QString strOutput;
    ASSERT_EQ(RunTool("lpadmin", {"-p", kQueueName, "-E", "-v", kUri, "-P", strPpd}, &strOutput), 0)
        << qPrintable(strOutput);
    const QPageLayout layout = [&] {
        m_pApp->GetPrinter()->setPrinterName(kQueueName);
        return m_pApp->GetPrinter()->pageLayout();
    }();
    ASSERT_EQ(layout.units(), QPageLayout::Point);
    EXPECT_NEAR(layout.minimumMargins().left(), 12.24, 0.001);

    PrintThroughQueue(kQueueName, 50);
    RunTool("lpadmin", {"-x", kQueueName});
    const QString strPrinted = m_work.filePath(QString("%1.pdf").arg(kQueueName));
    ASSERT_TRUE(QFileInfo::exists(strPrinted));
    const std::vector<QImage> plain = BatchPages({}, "plain", 50);
    ASSERT_FALSE(plain.empty());
    const QPointF ptPlain = InkOrigin(plain[0], 50);
    BatchPages({"--offset", "4.318,4.318"}, "exact", 50);

    // Read at 2540 dpi (0.01 mm a pixel) around where the ink starts.
    const QPointF ptFrom = ptPlain + QPointF(4.318 - 1.5, 4.318 - 1.5);
    const QPointF ptPrinted =
        InkOriginNear(strPrinted, m_work.filePath("printed-near"), ptFrom, 6, 2540);
    const QPointF ptExact =
        InkOriginNear(m_work.filePath("exact.pdf"), m_work.filePath("exact-near"), ptFrom, 6, 2540);
    ASSERT_GE(ptPrinted.x(), 0);
    ASSERT_GE(ptExact.x(), 0);
    EXPECT_NEAR(ptPrinted.x(), ptExact.x(), 0.02);
    EXPECT_NEAR(ptPrinted.y(), ptExact.y(), 0.02);
}

// Accepts Qt's print dialog as soon as it shows, as a user pressing its print button.
void AcceptPrintDialogWhenShown() {
    QTimer::singleShot(200, [] {
        for (QWidget* pWidget : QApplication::topLevelWidgets()) {
            if (auto* pDialog = qobject_cast<QPrintDialog*>(pWidget);
                pDialog && pDialog->isVisible())
                pDialog->accept();
        }
    });
}

TEST_F(CupsPrintTest, ThePaperChosenInPrintSetupIsThePaperOfEveryLaterJob) {
    QPrinter* pPrinter = m_pApp->GetPrinter();
    pPrinter->setPrinterName(kQueue);
    ASSERT_EQ(pPrinter->pageLayout().pageSize().id(), QPageSize::A4);
    // ﾌｧｲﾙ > ﾌﾟﾘﾝﾀの設定: Letter chosen and OK pressed.
    bool bChosen = false;
    QTimer::singleShot(200, [&] {
        for (QWidget* pWidget : QApplication::topLevelWidgets()) {
            auto* pDialog = qobject_cast<QPageSetupDialog*>(pWidget);
            if (!pDialog || !pDialog->isVisible())
                continue;
            if (auto* pCombo = pDialog->findChild<QComboBox*>("pageSizeCombo")) {
                for (int i = 0; i < pCombo->count(); ++i) {
                    if (pCombo->itemData(i).value<QPageSize>().id() == QPageSize::Letter) {
                        pCombo->setCurrentIndex(i);
                        bChosen = true;
                    }
                }
            }
            pDialog->accept();
        }
    });
    EXPECT_TRUE(Frame()->SendCommand(ID_FILE_PRINT_SETUP));
    ASSERT_TRUE(bChosen);
    EXPECT_EQ(pPrinter->pageLayout().pageSize().id(), QPageSize::Letter);

    // Two jobs through the print dialog, which would put the queue's A4 back.
    CView::SetPrintDialogHandler([this](CPrintInfo* pInfo) {
        AcceptPrintDialogWhenShown();
        return m_pApp->DoPrintDialog(pInfo);
    });
    const int nDpi = 50;
    for (int nJob = 1; nJob <= 2; ++nJob) {
        SCOPED_TRACE(nJob);
        const std::vector<QImage> pages = PrintThroughQueue(kQueue, nDpi, true);
        ASSERT_EQ(pages.size(), 2u);
        // 8.5 by 11 in; A4 would be 413 by 585 pixels.
        EXPECT_NEAR(pages[0].width(), 425, 1);
        EXPECT_NEAR(pages[0].height(), 550, 1);
    }
    ASSERT_TRUE(Frame()->SendCommand(ID_FILE_PRINT_PREVIEW));
    CPreviewView* pPreview = CPreviewView::GetPreview(Frame());
    ASSERT_NE(pPreview, nullptr);
    EXPECT_EQ(pPreview->GetPageLayout().pageSize().id(), QPageSize::Letter);
    // The bar names it.
    EXPECT_TRUE(pPreview->GetBar()->GetPaperText().endsWith("(215.9 × 279.4 mm)"))
        << qPrintable(pPreview->GetBar()->GetPaperText());
    pPreview->OnPreviewClose();

    // The next run, on this printer as the default one, starts with Letter.
    CView::SetPrintDialogHandler([](CPrintInfo*) { return true; });
    ASSERT_EQ(RunTool("lpadmin", {"-d", kQueue}), 0);
    Stop();
    Start();
    ASSERT_EQ(m_pApp->GetPrinter()->printerName(), kQueue);
    EXPECT_EQ(m_pApp->GetPrinter()->pageLayout().pageSize().id(), QPageSize::Letter);
}

TEST_F(CupsPrintTest, ThePaperChosenInThePrintDialogsPropertiesStaysForTheNextJob) {
    QPrinter* pPrinter = m_pApp->GetPrinter();
    pPrinter->setPrinterName(kQueue);
    pPrinter->setPageSize(QPageSize(QPageSize::A4));
    bool bChosen = false;
    // The first job: プロパティ, Letter, OK, then print.
    CView::SetPrintDialogHandler([&](CPrintInfo* pInfo) {
        QTimer::singleShot(200, [&] {
            for (QWidget* pWidget : QApplication::topLevelWidgets()) {
                auto* pDialog = qobject_cast<QPrintDialog*>(pWidget);
                if (!pDialog || !pDialog->isVisible())
                    continue;
                QTimer::singleShot(200, [&] {
                    for (QWidget* pTop : QApplication::topLevelWidgets()) {
                        if (qstrcmp(pTop->metaObject()->className(), "QPrintPropertiesDialog") ||
                            !pTop->isVisible())
                            continue;
                        if (auto* pCombo = pTop->findChild<QComboBox*>("pageSizeCombo")) {
                            for (int i = 0; i < pCombo->count(); ++i) {
                                if (pCombo->itemData(i).value<QPageSize>().id() ==
                                    QPageSize::Letter) {
                                    pCombo->setCurrentIndex(i);
                                    bChosen = true;
                                }
                            }
                        }
                        static_cast<QDialog*>(pTop)->accept();
                    }
                });
                if (auto* pButton = pDialog->findChild<QPushButton*>("properties"))
                    pButton->click();
                pDialog->accept();
            }
        });
        return m_pApp->DoPrintDialog(pInfo);
    });
    const int nDpi = 50;
    const std::vector<QImage> first = PrintThroughQueue(kQueue, nDpi, true);
    ASSERT_TRUE(bChosen);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NEAR(first[0].width(), 425, 1);
    EXPECT_NEAR(first[0].height(), 550, 1);

    // The second: the dialog only accepted.
    CView::SetPrintDialogHandler([this](CPrintInfo* pInfo) {
        AcceptPrintDialogWhenShown();
        return m_pApp->DoPrintDialog(pInfo);
    });
    const std::vector<QImage> second = PrintThroughQueue(kQueue, nDpi, true);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_NEAR(second[0].width(), 425, 1);
    EXPECT_NEAR(second[0].height(), 550, 1);
    CView::SetPrintDialogHandler([](CPrintInfo*) { return true; });
    QString strStored;
    EXPECT_EQ(RunTool(QStringLiteral(ZARVOK_BIN_DIR) + "/zarvok-profile",
                      {"--profile", m_profile.Path(), "get", "Printer Paper", kQueue}, &strStored),
              0);
    EXPECT_EQ(strStored.trimmed(), QString::number(int(QPageSize::Letter)));
}

TEST_F(CupsPrintTest, TheA4PresetOnALetterQueueIsNamedBeforeAnythingIsQueued) {
    // The A4 2 x 5 preset of 91 x 55 mm cards centred, on a queue without margins: 358 x 217,
    // no gaps, 50 from the left and 48 from the top.
    m_profile.Set("Option", "Column", "2");
    m_profile.Set("Option", "Line", "5");
    m_profile.Set("Option", "Left", "50");
    m_profile.Set("Option", "Top", "48");
    m_profile.Set("Default", "Width", "358");
    m_profile.Set("Default", "Height", "217");
    m_profile.Set("Default", "Gap", "0");
    m_profile.Set("Default", "GapLR", "0");
    QPrinter* pPrinter = m_pApp->GetPrinter();
    pPrinter->setPrinterName(kQueue);
    pPrinter->setPageSize(QPageSize(QPageSize::Letter));
    m_pApp->m_nAnswer = IDNO;
    EXPECT_TRUE(Frame()->SendCommand(ID_FILE_PRINT));
    // Row 5 ends 48 - 5 + 5 * 217 = 1128 below the corner, 28 past Letter's 1100: 7.1 mm.
    ASSERT_EQ(m_pApp->m_questions.size(), 1);
    EXPECT_TRUE(m_pApp->m_questions[0].startsWith(
        "名刺の5段目が用紙の印刷できる範囲から下に 7.1 mm はみ出します。\n"))
        << qPrintable(m_pApp->m_questions[0]);
    EXPECT_TRUE(m_pApp->m_messages.isEmpty()) << qPrintable(m_pApp->m_messages.join('\n'));
    QString strJobs;
    RunTool("lpstat", {"-W", "all", "-o", kQueue}, &strJobs);
    EXPECT_TRUE(strJobs.trimmed().isEmpty()) << qPrintable(strJobs);
    // On A4 it fits and prints without a question.
    m_pApp->m_questions.clear();
    pPrinter->setPageSize(QPageSize(QPageSize::A4));
    EXPECT_EQ(PrintThroughQueue(kQueue, 50, true).size(), 2u);
    EXPECT_TRUE(m_pApp->m_questions.isEmpty()) << qPrintable(m_pApp->m_questions.join('\n'));
}

// The test queues' PPD with a duplex unit: the queue offers two-sided printing.
int JobCount(const char* pszQueue) {
    QString strJobs;
    RunTool("lpstat", {"-W", "all", "-o", pszQueue}, &strJobs);
    return int(strJobs.split('\n', Qt::SkipEmptyParts).size());
}

TEST_F(CupsPrintTest, TwoSidedOnAOneSidedQueueIsRefusedAndManualIsOffered) {
    const QString strDuplexPpd = CupsDir() + "/duplex.ppd";
    ASSERT_TRUE(WriteFile(strDuplexPpd, PpdWithDuplex()));
    QString strOutput;
    ASSERT_EQ(
        RunTool("lpadmin", {"-p", kDuplexQueue, "-E", "-v", kUri, "-P", strDuplexPpd}, &strOutput),
        0)
        << qPrintable(strOutput);
    // The queues' sides-supported, as CUPS gives it.
    CPrintSpooler* pSpooler = m_pApp->GetPrintSpooler();
    ASSERT_NE(pSpooler, nullptr);
    EXPECT_FALSE(pSpooler->CanPrintTwoSided(kQueue));
    EXPECT_TRUE(pSpooler->CanPrintTwoSided(kDuplexQueue));

    View()->m_sheet.SetDesignSource([] {
        CCardDesign design = ReadAppDesign();
        design.back = design.title;
        design.back->strName = QStringLiteral("English");
        return design;
    });
    // 両面 (長辺とじ) in the sides dialog.
    CDialog::SetModalHook([](CDialog& dlg) {
        if (dlg.GetTemplateId() != CPrintSidesDlg::IDD)
            return;
        qobject_cast<QComboBox*>(dlg.GetDlgItem(CPrintSidesDlg::IDC_SIDES_LIST))
            ->setCurrentIndex(2);
        qobject_cast<QPushButton*>(dlg.GetDlgItem(IDOK))->click();
    });
    QPrinter* pPrinter = m_pApp->GetPrinter();
    pPrinter->setPrinterName(kQueue);
    pPrinter->setPageSize(QPageSize(QPageSize::A4));
    const int nJobsBefore = JobCount(kQueue);

    // いいえ: nothing goes to the queue.
    m_pApp->m_answers = {IDNO};
    EXPECT_TRUE(Frame()->SendCommand(ID_FILE_PRINT));
    const QString strRefused =
        "ﾌﾟﾘﾝﾀ「zarvok-test」は両面印刷ができません。\n手動両面で印刷しますか?("
        "表面をすべて印刷したあと、用紙を入れ直して裏面を印刷します)";
    EXPECT_EQ(m_pApp->m_questions, QStringList{strRefused});
    EXPECT_TRUE(m_pApp->m_messages.isEmpty()) << qPrintable(m_pApp->m_messages.join('\n'));
    EXPECT_EQ(JobCount(kQueue), nJobsBefore);

    // はい: the fronts go to the queue, then the question how to put the stack back; いいえ
    // there says what was printed and sends no backs.
    m_pApp->m_questions.clear();
    m_pApp->m_answers = {IDYES, IDNO};
    EXPECT_TRUE(Frame()->SendCommand(ID_FILE_PRINT));
    ASSERT_EQ(m_pApp->m_questions.size(), 2);
    EXPECT_EQ(m_pApp->m_questions[0], strRefused);
    EXPECT_TRUE(m_pApp->m_questions[1].startsWith(
        "表面の印刷が終わりました(2枚)"
        "。\n\n印刷された用紙の束を、出てきた向きのまま長辺を軸に裏返し"))
        << qPrintable(m_pApp->m_questions[1]);
    EXPECT_EQ(m_pApp->m_messages,
              QStringList{"表面だけを印刷しました(2枚)。裏面は印刷していません。"});
    EXPECT_EQ(JobCount(kQueue), nJobsBefore + 1);

    // A queue with a duplex unit takes the two-sided job without a question.
    m_pApp->m_questions.clear();
    m_pApp->m_messages.clear();
    pPrinter->setPrinterName(kDuplexQueue);
    pPrinter->setPageSize(QPageSize(QPageSize::A4));
    EXPECT_TRUE(Frame()->SendCommand(ID_FILE_PRINT));
    EXPECT_TRUE(m_pApp->m_questions.isEmpty()) << qPrintable(m_pApp->m_questions.join('\n'));
    EXPECT_TRUE(m_pApp->m_messages.isEmpty()) << qPrintable(m_pApp->m_messages.join('\n'));
    EXPECT_EQ(JobCount(kDuplexQueue), 1);
    CDialog::SetModalHook({});
}

TEST_F(CupsPrintTest, TheTwoSidedAlignmentSheetOnAOneSidedQueuePrintsItsFacesByHand) {
    QPrinter* pPrinter = m_pApp->GetPrinter();
    pPrinter->setPrinterName(kQueue);
    pPrinter->setPageSize(QPageSize(QPageSize::A4));
    const int nJobsBefore = JobCount(kQueue);
    CAlignmentDlg dlg;
    dlg.m_values = {"2", "5", "358", "217", "0", "1", "48", "50"};
    dlg.m_paper = {827, 1169, 0, 0};
    // Printed by hand, then the question how to put the sheet back, answered はい.
    m_pApp->m_answers = {IDYES, IDYES};
    CDialog::SetModalHook([](CDialog& d) {
        if (d.GetTemplateId() != CAlignmentDlg::IDD)
            return;
        qobject_cast<QCheckBox*>(d.GetDlgItem(CAlignmentDlg::IDC_ALIGN_TWO_SIDED))->click();
        qobject_cast<QPushButton*>(d.GetDlgItem(CAlignmentDlg::IDC_ALIGN_PRINT))->click();
    });
    dlg.DoModal();
    CDialog::SetModalHook({});
    ASSERT_EQ(m_pApp->m_questions.size(), 2);
    EXPECT_TRUE(m_pApp->m_questions[0].startsWith("ﾌﾟﾘﾝﾀ「zarvok-test」は両面印刷ができません。"))
        << qPrintable(m_pApp->m_questions[0]);
    EXPECT_TRUE(m_pApp->m_questions[1].startsWith("表面の印刷が終わりました(1枚)。"))
        << qPrintable(m_pApp->m_questions[1]);
    EXPECT_TRUE(m_pApp->m_messages.isEmpty()) << qPrintable(m_pApp->m_messages.join('\n'));
    // The front page, then the back page.
    EXPECT_EQ(JobCount(kQueue), nJobsBefore + 2);
}

} // namespace

#ifdef ZARVOK_TEST_LIBCUPS
TEST_F(CupsPrintTest, ATwoSidedJobAsksTheQueueToPrintOnBothFaces) {
    m_profile.Set("CurSetting", "Titles", "Default|Ura|");
    m_profile.Set("Default", "BackTitle", "Ura");
    m_profile.Set("Ura", "シリアル", "Back %i");
    m_profile.Set("Ura", "氏名1", "Taro Meishi");
    m_profile.Set("Ura", "氏名1ypos", "60");
    QPrinter* pPrinter = m_pApp->GetPrinter();
    pPrinter->setPrinterName(kDuplexQueue);
    ASSERT_EQ(pPrinter->printerName(), kDuplexQueue);
    const QPrinter::DuplexMode eBefore = pPrinter->duplex();

    AnswerPrintSides({ESides::Duplex, EFlip::LongEdge});
    const std::vector<QImage> pages = PrintThroughQueue(kDuplexQueue, 50);
    // Two sheets: the front and the back of each.
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(NewestJobSides(kDuplexQueue), "two-sided-long-edge");
    EXPECT_GT(DifferentPixels(pages[0], pages[1]), 100) << "a back is not its front";
    // The printer's own choice is back for the next job.
    EXPECT_EQ(pPrinter->duplex(), eBefore);

    AnswerPrintSides({ESides::Duplex, EFlip::ShortEdge});
    EXPECT_EQ(PrintThroughQueue(kDuplexQueue, 50).size(), 4u);
    EXPECT_EQ(NewestJobSides(kDuplexQueue), "two-sided-short-edge");

    AnswerPrintSides({ESides::Front, EFlip::LongEdge});
    // (The pages' images of the jobs before are still in the folder.)
    EXPECT_FALSE(PrintThroughQueue(kDuplexQueue, 50).empty());
    EXPECT_EQ(NewestJobSides(kDuplexQueue), "one-sided");
}
#endif
