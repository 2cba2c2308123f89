// Printing through a real CUPS queue: a cupsd of the test's own with a cups-pdf queue. The pages
// that come out of it must look as the PDF the program writes directly.
#include "AppFixture.h"
#include "PdfText.h"

#include "res/ResourceIds.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <pwd.h>
#include <unistd.h>

namespace {

const char kQueue[] = "zarvok-test";

// The server's home: the program must reach this server and no other, from its first call into
// CUPS, so the path is set before main.
QString CupsDir() {
    static const QString s_strDir =
        QDir::tempPath() + QStringLiteral("/zarvok-cups-%1").arg(getpid());
    return s_strDir;
}
const bool s_bServerSet = [] {
    qputenv("CUPS_SERVER", (CupsDir() + "/cups.sock").toLocal8Bit());
    return true;
}();

bool WriteFile(const QString& strPath, const QByteArray& bytes) {
    QFile file(strPath);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

// Where cups-pdf puts the jobs of the current user ("Out" of its configuration).
QString CupsPdfOutDir() {
    const passwd* pw = getpwuid(getuid());
    QString strOut = QStringLiteral("/var/spool/cups-pdf/${USER}");
    QFile conf("/etc/cups/cups-pdf.conf");
    if (conf.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : conf.readAll().split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.startsWith("Out ") || trimmed.startsWith("Out\t"))
                strOut = QString::fromLocal8Bit(trimmed.mid(4).trimmed());
        }
    }
    strOut.replace("${HOME}", pw ? QString::fromLocal8Bit(pw->pw_dir) : QDir::homePath());
    strOut.replace("${USER}", pw ? QString::fromLocal8Bit(pw->pw_name) : QString());
    return strOut;
}

int RunTool(const QString& strProgram, const QStringList& args, QString* pOutput = nullptr) {
    QProcess proc;
    proc.setProcessChannelMode(QProcess::MergedChannels);
    proc.start(strProgram, args);
    if (!proc.waitForFinished(60000))
        return -1;
    if (pOutput)
        *pOutput = QString::fromLocal8Bit(proc.readAll());
    return proc.exitStatus() == QProcess::NormalExit ? proc.exitCode() : -1;
}

// The pages of a PDF as grey images at nDpi.
std::vector<QImage> Rasterize(const QString& strPdf, const QString& strPrefix, int nDpi) {
    std::vector<QImage> pages;
    if (RunTool("pdftoppm", {"-r", QString::number(nDpi), "-gray", "-png", strPdf, strPrefix}) != 0)
        return pages;
    const QFileInfo prefix(strPrefix);
    QStringList files =
        prefix.dir().entryList({prefix.fileName() + "-*.png"}, QDir::Files, QDir::Name);
    for (const QString& strFile : files)
        pages.push_back(
            QImage(prefix.dir().filePath(strFile)).convertToFormat(QImage::Format_Grayscale8));
    return pages;
}

// Mean absolute difference of two grey images of the same size, 0 to 255.
double MeanDifference(const QImage& a, const QImage& b) {
    double dSum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* pa = a.constScanLine(y);
        const uchar* pb = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x)
            dSum += std::abs(int(pa[x]) - int(pb[x]));
    }
    return dSum / (double(a.width()) * a.height());
}

int DarkPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* p = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            n += p[x] < 128;
    }
    return n;
}

class CupsPrintTest : public AppTest {
protected:
    static QProcess* s_pCupsd;
    static QString s_strSetupError;

    static void SetUpTestSuite() {
        QDir().mkpath(CupsDir());
        const QString strDir = CupsDir();
        for (const char* pszSub : {"spool", "cache", "state", "tmp", "log"})
            QDir(strDir).mkpath(pszSub);
        // Filters run as an unprivileged user: they must reach the spool and temporary files.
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
            "ServerRoot " + strDir.toLocal8Bit() + "\nRequestRoot " + strDir.toLocal8Bit() +
            "/spool\nCacheDir " + strDir.toLocal8Bit() + "/cache\nStateDir " +
            strDir.toLocal8Bit() + "/state\nTempDir " + strDir.toLocal8Bit() + "/tmp\nErrorLog " +
            strDir.toLocal8Bit() + "/log/error_log\nAccessLog " + strDir.toLocal8Bit() +
            "/log/access_log\nPageLog " + strDir.toLocal8Bit() + "/log/page_log\n";
        if (!WriteFile(strDir + "/cupsd.conf", conf) ||
            !WriteFile(strDir + "/cups-files.conf", files)) {
            s_strSetupError = "cannot write the cupsd configuration in " + strDir;
            return;
        }
        s_pCupsd = new QProcess;
        s_pCupsd->setProcessChannelMode(QProcess::MergedChannels);
        s_pCupsd->start("cupsd",
                        {"-f", "-c", strDir + "/cupsd.conf", "-s", strDir + "/cups-files.conf"});
        if (!s_pCupsd->waitForStarted(10000)) {
            s_strSetupError = "cupsd does not start";
            return;
        }
        QElapsedTimer timer;
        timer.start();
        while (!QFile::exists(strDir + "/cups.sock") && timer.elapsed() < 15000)
            QThread::msleep(100);
        if (!QFile::exists(strDir + "/cups.sock")) {
            s_pCupsd->waitForFinished(100);
            s_strSetupError =
                "cupsd did not open its socket: " + QString::fromLocal8Bit(s_pCupsd->readAll());
            return;
        }
        QString strOutput;
        const QString strPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
        if (RunTool("lpadmin", {"-p", kQueue, "-E", "-v", "cups-pdf:/", "-P", strPpd},
                    &strOutput) != 0)
            s_strSetupError = "lpadmin cannot add the queue: " + strOutput;
    }

    static void TearDownTestSuite() {
        if (s_pCupsd) {
            s_pCupsd->terminate();
            if (!s_pCupsd->waitForFinished(10000))
                s_pCupsd->kill();
            delete s_pCupsd;
            s_pCupsd = nullptr;
        }
        QDir(CupsDir()).removeRecursively();
    }

    void SetUp() override {
        for (const char* pszTool : {"cupsd", "lpadmin", "pdftoppm", "gs"}) {
            const QString strFound =
                QStandardPaths::findExecutable(pszTool, {"/usr/sbin", "/usr/bin", "/sbin", "/bin"});
            if (strFound.isEmpty())
                GTEST_SKIP() << pszTool << " is not installed (scripts/setup installs it)";
        }
        if (!QFile::exists("/usr/lib/cups/backend/cups-pdf"))
            GTEST_SKIP() << "printer-driver-cups-pdf is not installed (scripts/setup installs it)";
        ASSERT_EQ(geteuid(), 0u) << "the cups-pdf backend runs only under a cupsd started as root";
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
};

QProcess* CupsPrintTest::s_pCupsd = nullptr;
QString CupsPrintTest::s_strSetupError;

TEST_F(CupsPrintTest, TwoPagesThroughTheQueueLookAsTheDirectPdf) {
    ASSERT_TRUE(QPrinterInfo::availablePrinterNames().contains(kQueue))
        << "Qt does not see the queue";
    QPrinter* pPrinter = m_pApp->GetPrinter();
    pPrinter->setPrinterName(kQueue);
    ASSERT_EQ(pPrinter->outputFormat(), QPrinter::NativeFormat);
    ASSERT_TRUE(pPrinter->isValid());
    pPrinter->setPageSize(QPageSize(QPageSize::A4));
    EXPECT_EQ(m_pApp->GetPrinterPort(pPrinter), "cups-pdf:/");

    const QString strOut = CupsPdfOutDir();
    const QStringList before = QDir(strOut).entryList({"*.pdf"}, QDir::Files);
    EXPECT_TRUE(Frame()->SendCommand(ID_FILE_PRINT));
    EXPECT_TRUE(m_pApp->m_messages.isEmpty()) << qPrintable(m_pApp->m_messages.join('\n'));

    // cups-pdf writes the job when the filters are done with it.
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
        QThread::msleep(500);
    }
    ASSERT_FALSE(strJob.isEmpty()) << "no output from the queue in " << qPrintable(strOut);
    QTemporaryDir work;
    const QString strCupsCopy = work.filePath("cups.pdf");
    ASSERT_TRUE(QFile::copy(strJob, strCupsCopy));
    QFile::remove(strJob);

    // The same pages written straight to a PDF file on the same page layout.
    const QPageLayout layout = pPrinter->pageLayout();
    const QString strDirect = work.filePath("direct.pdf");
    pPrinter->setOutputFormat(QPrinter::PdfFormat);
    pPrinter->setOutputFileName(strDirect);
    pPrinter->setPageLayout(layout);
    EXPECT_TRUE(Frame()->SendCommand(ID_FILE_PRINT));
    ASSERT_EQ(PdfPageCount(strDirect), 2);
    ASSERT_EQ(PdfPageCount(strCupsCopy), 2);

    const std::vector<QImage> cups = Rasterize(strCupsCopy, work.filePath("c"), 50);
    const std::vector<QImage> direct = Rasterize(strDirect, work.filePath("d"), 50);
    ASSERT_EQ(cups.size(), 2u);
    ASSERT_EQ(direct.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_LE(std::abs(cups[i].width() - direct[i].width()), 1) << "page " << i + 1;
        ASSERT_LE(std::abs(cups[i].height() - direct[i].height()), 1) << "page " << i + 1;
        const QSize size = cups[i].size().boundedTo(direct[i].size());
        const QImage c = cups[i].copy(QRect(QPoint(), size));
        const QImage d = direct[i].copy(QRect(QPoint(), size));
        EXPECT_GT(DarkPixels(d), 1000) << "page " << i + 1 << " is blank";
        EXPECT_LT(MeanDifference(c, d), 2.0) << "page " << i + 1;
    }
    // The pages differ (their numbers), and the comparison tells them apart.
    const QSize size = direct[0].size().boundedTo(direct[1].size());
    EXPECT_GT(
        MeanDifference(cups[0].copy(QRect(QPoint(), size)), direct[1].copy(QRect(QPoint(), size))),
        MeanDifference(cups[0].copy(QRect(QPoint(), size)), direct[0].copy(QRect(QPoint(), size))));
}

} // namespace
