// Pages composed on a second thread and painted on the main one are the pages the print loop
// paints directly, and a painting failure or a cancel ends the job.
#include "gdi/PipelinedPrint.h"
#include "Render.h"
#include "gdi/FontMapper.h"
#include "gdi/PainterDC.h"
#include "gdi/ParallelPages.h"

#include <QDir>
#include <QFile>

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <sched.h>
#include <string>
#include <sys/resource.h>
#include <thread>

namespace {

const QPageSize kA6(QPageSize::A6);

// Twelve pages, more than the composer may run ahead: fonts chosen and dropped, the stock font,
// colours, both background modes, pens, a moved origin, and texts placed by their measured width.
class CSheetOfCalls : public CView {
public:
    explicit CSheetOfCalls(int nPages = 12) : m_nPages(nPages) {}
    bool OnPreparePrinting(CPrintInfo* pInfo) override {
        pInfo->SetMaxPage(m_nPages);
        return true;
    }
    void OnDraw(CDC* pDC) override {
        // A longer job repeats the twelve pages' looks; the text still says its page.
        const int nNumber = m_nPage++;
        const int nPage = (nNumber - 1) % 12 + 1;
        pDC->SetMapMode(MM_LOENGLISH);
        pDC->SetWindowOrg(-10 * (nPage % 3), 5 * (nPage % 2));
        const LOGFONT lf = MakeLogFont(-14 - nPage, nPage % 2 ? "ＭＳ 明朝" : "ＭＳ ゴシック");
        CFont font;
        font.CreateFontIndirect(&lf);
        CFont* pOld = pDC->SelectObject(&font);
        pDC->SetTextColor(RGB(20 * nPage, 0, 255 - 20 * nPage));
        pDC->SetBkMode(nPage % 2 ? TRANSPARENT : OPAQUE);
        // Under the text: an opaque background hides it, a transparent one does not.
        pDC->MoveTo(10, -25);
        pDC->LineTo(300, -25);
        const QString str = QString::fromUtf8("山田 太郎 No.%1").arg(nNumber);
        pDC->TextOut(20, -20, str);
        // Measured on the composing thread, which leaves fonts to the painting one.
        const CSize size = pDC->GetTextExtent(str);
        m_threads.push_back(std::this_thread::get_id());
        pDC->TextOut(20 + size.cx, -20 - size.cy, "右");
        pDC->SelectObject(pOld);
        pDC->TextOut(20, -120, "stock");
        CPen pen(nPage % 2 ? PS_DASH : PS_SOLID, nPage % 4, RGB(0, 128, 0));
        CPen* pOldPen = pDC->SelectObject(&pen);
        pDC->MoveTo(10, -150);
        pDC->LineTo(300, -150 - 10 * nPage);
        pDC->SelectObject(pOldPen);
    }

    int m_nPages;
    int m_nPage = 1;
    std::vector<std::thread::id> m_threads;
};

// A direct PNG (or SVG) job of the sheet into dir, drawn as a printer whose printable area
// starts ptOffset inches into the page.
struct CSheetJob {
    CSheetJob(const QTemporaryDir& dir, int nDpi, const char* pszName = "out.png",
              const QPointF& ptOffset = {}, int nPages = 12)
        : pDevice(CreateOffsetDevice(
              CreateFileDevice(dir.filePath(pszName), kA6, nDpi, nPages, nullptr), ptOffset)),
          view(nPages) {
        info.m_bDirect = true;
    }

    std::unique_ptr<CPageDevice> pDevice;
    CSheetOfCalls view;
    CPrintInfo info;
};

// The job through the print loop on the device's own painter, page after page.
void PrintInTurn(CSheetJob& job) {
    ASSERT_TRUE(job.pDevice);
    ASSERT_TRUE(job.view.OnPreparePrinting(&job.info));
    CPainterDC dc(job.pDevice.get());
    job.info.m_rectDraw = dc.GetClipBox();
    ASSERT_TRUE(RunPrintLoop(&job.view, &dc, &job.info));
    ASSERT_TRUE(job.pDevice->Finish());
}

// The images of a PNG job, page by page.
std::vector<QImage> Pages(const QString& strDir) {
    std::vector<QImage> pages;
    for (int nPage = 1; nPage <= 12; ++nPage) {
        const QImage image(strDir + QString("/out-%1.png").arg(nPage));
        if (image.isNull())
            break;
        pages.push_back(image);
    }
    return pages;
}

TEST(PipelinedPrint, PaintsThePagesThePrintLoopPaints) {
    QTemporaryDir direct;
    QTemporaryDir piped;
    {
        CSheetJob job(direct, 100);
        PrintInTurn(job);
    }
    CSheetJob job(piped, 100);
    ASSERT_TRUE(job.pDevice);
    ASSERT_TRUE(job.view.OnPreparePrinting(&job.info));
    std::vector<int> painted;
    ASSERT_TRUE(RunPrintLoopPipelined(&job.view, job.pDevice.get(), &job.info, [&](int nPage) {
        painted.push_back(nPage);
        return true;
    }));
    ASSERT_TRUE(job.pDevice->Finish());
    EXPECT_EQ(painted, std::vector<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    ASSERT_EQ(job.view.m_threads.size(), 12u);
    EXPECT_NE(job.view.m_threads.front(), std::this_thread::get_id());

    const std::vector<QImage> expected = Pages(direct.path());
    const std::vector<QImage> actual = Pages(piped.path());
    ASSERT_EQ(expected.size(), 12u);
    ASSERT_EQ(actual.size(), 12u);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(actual[i] == expected[i]) << "page " << i + 1;
}

TEST(PipelinedPrint, ACancelEndsTheJobAndNoLaterPageIsPainted) {
    QTemporaryDir dir;
    CSheetJob job(dir, 50);
    ASSERT_TRUE(job.pDevice);
    ASSERT_TRUE(job.view.OnPreparePrinting(&job.info));
    std::vector<int> painted;
    EXPECT_FALSE(RunPrintLoopPipelined(&job.view, job.pDevice.get(), &job.info, [&](int nPage) {
        painted.push_back(nPage);
        return nPage < 3;
    }));
    EXPECT_EQ(painted, std::vector<int>({1, 2, 3}));
    // The composer stops within the pages it may run ahead.
    EXPECT_LE(job.view.m_threads.size(), 3u + 8u + 1u);
}

// A failure on the last pages comes after the composer has handed every page over: the job is
// still a failure, and no page after the failed one is painted.
TEST(PipelinedPrint, AFailureOnTheLastPagesFailsTheJob) {
    for (const int nFailing : {11, 12}) {
        SCOPED_TRACE(nFailing);
        QTemporaryDir dir;
        CSheetJob job(dir, 50);
        ASSERT_TRUE(job.pDevice);
        ASSERT_TRUE(job.view.OnPreparePrinting(&job.info));
        std::vector<int> painted;
        EXPECT_FALSE(RunPrintLoopPipelined(&job.view, job.pDevice.get(), &job.info, [&](int nPage) {
            painted.push_back(nPage);
            return nPage != nFailing;
        }));
        std::vector<int> expected;
        for (int nPage = 1; nPage <= nFailing; ++nPage)
            expected.push_back(nPage);
        EXPECT_EQ(painted, expected);
    }
}

int UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof(set), &set) == 0 ? CPU_COUNT(&set) : 1;
}

// The bytes of each page's file of a job: out-1.svg ... out-12.svg.
std::vector<QByteArray> PageFiles(const QString& strDir, const char* pszExt) {
    std::vector<QByteArray> files;
    for (int nPage = 1; nPage <= 12; ++nPage) {
        QFile file(strDir + QString("/out-%1.%2").arg(nPage).arg(pszExt));
        if (!file.open(QIODevice::ReadOnly))
            break;
        files.push_back(file.readAll());
    }
    return files;
}

bool AnyPageFileFrom(const QString& strDir, int nFirst) {
    for (int nPage = nFirst; nPage <= 12; ++nPage)
        if (QFileInfo::exists(strDir + QString("/out-%1.png").arg(nPage)))
            return true;
    return false;
}

// Ten numbered cards a page, each with the company's name and its number centred under it, as
// the sheet measures and draws them; tag makes the texts the test's own.
class CNumberedCards : public CView {
public:
    explicit CNumberedCards(const QString& strTag) : m_strTag(strTag) {}
    bool OnPreparePrinting(CPrintInfo* pInfo) override {
        pInfo->SetMaxPage(3);
        return true;
    }
    void OnDraw(CDC* pDC) override {
        pDC->SetMapMode(MM_LOENGLISH);
        const LOGFONT lf = MakeLogFont(-13, "ＭＳ ゴシック");
        CFont font;
        font.CreateFontIndirect(&lf);
        CFont* pOld = pDC->SelectObject(&font);
        for (int nCard = 0; nCard < 10; ++nCard) {
            const int y = -20 - 30 * nCard;
            pDC->TextOut(20, y, QString::fromUtf8("株式会社サンプル ") + m_strTag);
            const QString strSerial = QString("No. %1-%2").arg(m_strTag).arg(m_nCard++);
            const CSize size = pDC->GetTextExtent(strSerial);
            pDC->TextOut(200 - size.cx / 2, y - 14, strSerial);
        }
        pDC->SelectObject(pOld);
    }

private:
    QString m_strTag;
    int m_nCard = 1;
};

// A PDF job shapes each distinct text once, a serial number too, although it is both measured
// (on the composing thread, which asks the painting one) and drawn.
TEST(PipelinedPrint, APdfJobShapesEachDistinctTextOnce) {
    QTemporaryDir dir;
    const QString strTag = QFileInfo(dir.path()).fileName();
    auto pDevice = CreateFileDevice(dir.filePath("out.pdf"), kA6, 300, 3, nullptr);
    ASSERT_TRUE(pDevice);
    CNumberedCards view(strTag);
    CPrintInfo info;
    info.m_bDirect = true;
    ASSERT_TRUE(view.OnPreparePrinting(&info));
    const qint64 nBefore = FontMapper::ShapedTextCount();
    ASSERT_TRUE(RunPrintLoopPipelined(&view, pDevice.get(), &info));
    ASSERT_TRUE(pDevice->Finish());
    EXPECT_EQ(FontMapper::ShapedTextCount() - nBefore, 1 + 3 * 10);
}

// PNG pages with a printable-area offset and SVG pages, drawn on several threads at once, are
// the files the print loop writes page after page.
TEST(PipelinedPrint, PagesDrawnAtOnceAreThePagesDrawnInTurn) {
    for (const char* pszExt : {"png", "svg"}) {
        SCOPED_TRACE(pszExt);
        const QByteArray name = QByteArray("out.") + pszExt;
        const QPointF ptOffset(0.12, 0.2);
        QTemporaryDir direct;
        QTemporaryDir piped;
        {
            CSheetJob job(direct, 100, name.constData(), ptOffset);
            PrintInTurn(job);
        }
        CSheetJob job(piped, 100, name.constData(), ptOffset);
        ASSERT_TRUE(job.pDevice);
        if (UsableCores() > 1) {
            EXPECT_GT(CParallelPages::ThreadsFor(*job.pDevice), 1);
        }
        ASSERT_TRUE(job.view.OnPreparePrinting(&job.info));
        ASSERT_TRUE(RunPrintLoopPipelined(&job.view, job.pDevice.get(), &job.info));
        ASSERT_TRUE(job.pDevice->Finish());
        if (std::string(pszExt) == "png") {
            const std::vector<QImage> expected = Pages(direct.path());
            const std::vector<QImage> actual = Pages(piped.path());
            ASSERT_EQ(expected.size(), 12u);
            ASSERT_EQ(actual.size(), 12u);
            for (size_t i = 0; i < expected.size(); ++i)
                EXPECT_TRUE(actual[i] == expected[i]) << "page " << i + 1;
        } else {
            const std::vector<QByteArray> expected = PageFiles(direct.path(), pszExt);
            ASSERT_EQ(expected.size(), 12u);
            EXPECT_EQ(PageFiles(piped.path(), pszExt), expected);
        }
    }
}

// A long PDF job with a printable-area offset, drawn in parts on several threads at once and
// joined, shows the pages, the pixels and the text of the PDF drawn in turn, and each part's
// fonts have names of their own.
TEST(PipelinedPrint, APdfDrawnInPartsIsThePdfDrawnInTurn) {
    const int nPages = 70;
    const QPointF ptOffset(0.12, 0.2);
    QTemporaryDir direct;
    QTemporaryDir piped;
    {
        CSheetJob job(direct, 300, "out.pdf", ptOffset, nPages);
        PrintInTurn(job);
    }
    CSheetJob job(piped, 300, "out.pdf", ptOffset, nPages);
    ASSERT_TRUE(job.pDevice);
    const int nThreads = CParallelPages::ThreadsFor(*job.pDevice);
    if (UsableCores() > 1) {
        EXPECT_EQ(nThreads, std::min(UsableCores(), nPages / 32));
    }
    ASSERT_TRUE(job.view.OnPreparePrinting(&job.info));
    ASSERT_TRUE(RunPrintLoopPipelined(&job.view, job.pDevice.get(), &job.info));
    ASSERT_TRUE(job.pDevice->Finish()) << job.pDevice->GetError().toStdString();

    if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    const QString strInTurn = direct.filePath("out.pdf");
    const QString strParts = piped.filePath("out.pdf");
    EXPECT_TRUE(RunTool("pdfinfo", {strParts}).contains(QRegularExpression("Pages:\\s+70\\n")));
    const QString strText = RunTool("pdftotext", {strInTurn, "-"});
    EXPECT_TRUE(strText.contains(QString::fromUtf8("山田 太郎 No.70")));
    EXPECT_EQ(RunTool("pdftotext", {strParts, "-"}), strText);
    RunTool("pdftoppm", {"-r", "20", "-png", strInTurn, direct.filePath("page")});
    RunTool("pdftoppm", {"-r", "20", "-png", strParts, piped.filePath("page")});
    for (int nPage = 1; nPage <= nPages; ++nPage) {
        const QString strName = QString("page-%1.png").arg(nPage, 2, 10, QChar('0'));
        const QImage expected(direct.filePath(strName));
        ASSERT_FALSE(expected.isNull()) << strName.toStdString();
        EXPECT_TRUE(QImage(piped.filePath(strName)) == expected) << "page " << nPage;
    }
    auto fontNames = [](const QString& strPdf) {
        QStringList names;
        for (const QString& strLine : RunTool("pdffonts", {strPdf}).split('\n').mid(2))
            if (!strLine.isEmpty())
                names.append(strLine.section(' ', 0, 0));
        return names;
    };
    const QStringList names = fontNames(strParts);
    if (nThreads > 1) {
        EXPECT_GT(names.size(), fontNames(strInTurn).size()) << "each part has its own subsets";
    }
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size())
        << names.join(' ').toStdString();
}

// A long job that draws no page at all still gives a PDF, of one blank page.
TEST(PipelinedPrint, AJobInPartsWithoutPagesGivesOneBlankPage) {
    QTemporaryDir dir;
    CSheetJob job(dir, 300, "out.pdf", {}, 100);
    ASSERT_TRUE(job.pDevice);
    CSheetOfCalls none(0);
    ASSERT_TRUE(none.OnPreparePrinting(&job.info));
    RunPrintLoopPipelined(&none, job.pDevice.get(), &job.info);
    ASSERT_TRUE(job.pDevice->Finish()) << job.pDevice->GetError().toStdString();
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty())
        GTEST_SKIP() << "poppler-utils not installed";
    EXPECT_TRUE(RunTool("pdfinfo", {dir.filePath("out.pdf")})
                    .contains(QRegularExpression("Pages:\\s+1\\n")));
}

// A part that cannot be written (here past the process's limit on a file's size) ends the job
// with the system's reason, though other parts have drawn later pages, and leaves no file.
TEST(PipelinedPrint, APdfPartThatCannotBeWrittenEndsTheJob) {
    if (UsableCores() < 2)
        GTEST_SKIP() << "one processor draws a PDF in turn";
    QTemporaryDir dir;
    CSheetJob job(dir, 300, "out.pdf", {}, 320);
    ASSERT_TRUE(job.pDevice);
    ASSERT_TRUE(job.view.OnPreparePrinting(&job.info));
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 30000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool bPrinted = RunPrintLoopPipelined(&job.view, job.pDevice.get(), &job.info);
    const bool bFinished = job.pDevice->Finish();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_FALSE(bPrinted);
    EXPECT_FALSE(bFinished);
    EXPECT_TRUE(job.pDevice->GetError().contains("out.pdf") &&
                job.pDevice->GetError().contains(QString::fromLocal8Bit(strerror(EFBIG))))
        << job.pDevice->GetError().toStdString();
    job.pDevice.reset();
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A device of one file drawn in four parts, each page a picture: page 6 (part 1's second) fails
// after 10 ms, page 7 (part 2's second) takes 30 ms, the others no time. Pages are counted as
// the parts draw them.
class CSlowParts : public CPageDevice {
public:
    QPainter* BeginPage(int) override { return nullptr; }
    bool EndPage(int) override { return false; }
    bool Finish() override { return true; }
    double DpiX() const override { return 10; }
    double DpiY() const override { return 10; }
    QSizeF SurfaceInches() const override { return {4, 6}; }
    int MostParts() const override { return 4; }
    bool SplitIntoParts(int nParts) override {
        for (int i = 0; i < nParts; ++i)
            m_parts.push_back(std::make_unique<CPart>(&m_nDrawn));
        return true;
    }
    CPageDevice* Part(int nPart) override {
        return nPart < int(m_parts.size()) ? m_parts[size_t(nPart)].get() : nullptr;
    }
    std::atomic<int> m_nDrawn{0};

private:
    class CPart : public CPageDevice {
    public:
        explicit CPart(std::atomic<int>* pnDrawn)
            : m_pnDrawn(pnDrawn), m_image(40, 60, QImage::Format_RGB32) {}
        QPainter* BeginPage(int nPage) override {
            const int nMilliseconds = nPage == 6 ? 10 : nPage == 7 ? 30 : 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(nMilliseconds));
            if (nPage == 6) {
                m_strError = QStringLiteral("page 6 failed");
                return nullptr;
            }
            return m_painter.begin(&m_image) ? &m_painter : nullptr;
        }
        bool EndPage(int) override {
            ++*m_pnDrawn;
            return m_painter.end();
        }
        bool Finish() override { return true; }
        double DpiX() const override { return 10; }
        double DpiY() const override { return 10; }
        QSizeF SurfaceInches() const override { return {4, 6}; }

    private:
        std::atomic<int>* m_pnDrawn;
        QImage m_image;
        QPainter m_painter;
    };
    std::vector<std::unique_ptr<CPart>> m_parts;
};

// Page 6 fails while part 2 is still drawing page 7 and its next page waits, though part 3 has
// taken the page after that: the job ends, the waiting page is dropped and no page after the
// failed one is told.
TEST(PipelinedPrint, AFailedPartPageEndsTheJobWhileAnotherPartLags) {
    CSlowParts device;
    ASSERT_TRUE(device.SplitIntoParts(4));
    std::vector<int> told;
    CParallelPages pages(&device, 4, [&](int nPage) {
        told.push_back(nPage);
        return true;
    });
    bool bAdded = true;
    for (int nPage = 1; nPage <= 40 && bAdded; ++nPage)
        bAdded = pages.Add(CComposedPage{nPage, {}});
    EXPECT_FALSE(pages.Finish());
    EXPECT_EQ(told, std::vector<int>({1, 2, 3, 4, 5}));
    EXPECT_LT(device.m_nDrawn.load(), 40);
    EXPECT_EQ(device.GetError(), QStringLiteral("page 6 failed"));
}

// Pages are written in order, so a job ended at page 3 leaves no file of a later page, although
// other threads may have drawn them already.
TEST(PipelinedPrint, ACancelLeavesNoFileOfALaterPage) {
    QTemporaryDir dir;
    CSheetJob job(dir, 50);
    ASSERT_TRUE(job.pDevice);
    ASSERT_TRUE(job.view.OnPreparePrinting(&job.info));
    EXPECT_FALSE(RunPrintLoopPipelined(&job.view, job.pDevice.get(), &job.info,
                                       [&](int nPage) { return nPage < 3; }));
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("out-3.png")));
    EXPECT_FALSE(AnyPageFileFrom(dir.path(), 4));
}

// Page 5's file cannot be written (a directory has its name): the job fails there with the
// file's name, pages 1 to 4 are told and kept, and no later page is written.
TEST(PipelinedPrint, APageThatCannotBeWrittenEndsTheJobThere) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("out-5.png"));
    CSheetJob job(dir, 50);
    ASSERT_TRUE(job.pDevice);
    ASSERT_TRUE(job.view.OnPreparePrinting(&job.info));
    std::vector<int> told;
    EXPECT_FALSE(RunPrintLoopPipelined(&job.view, job.pDevice.get(), &job.info, [&](int nPage) {
        told.push_back(nPage);
        return true;
    }));
    EXPECT_EQ(told, std::vector<int>({1, 2, 3, 4}));
    EXPECT_TRUE(job.pDevice->GetError().contains("out-5.png"))
        << job.pDevice->GetError().toStdString();
    EXPECT_FALSE(AnyPageFileFrom(dir.path(), 6));
    EXPECT_EQ(Pages(dir.path()).size(), 4u);
}

// A short PDF draws its pages in turn, a long one in as many parts as it pays for; a page too
// large for eight at once in the memory kept for them gets fewer threads.
TEST(PipelinedPrint, ThreadsFollowTheFormatAndThePageSize) {
    QTemporaryDir dir;
    const auto pPdf = CreateFileDevice(dir.filePath("out.pdf"), kA6, 300, 12, nullptr);
    ASSERT_TRUE(pPdf);
    EXPECT_EQ(CParallelPages::ThreadsFor(*pPdf), 1);
    const auto pLong = CreateFileDevice(dir.filePath("long.pdf"), kA6, 300, 1000, nullptr);
    ASSERT_TRUE(pLong);
    EXPECT_EQ(CParallelPages::ThreadsFor(*pLong),
              std::min(UsableCores(), CParallelPages::kMaxThreads));
    const auto pSmall = CreateFileDevice(dir.filePath("out.png"), kA6, 100, 12, nullptr);
    ASSERT_TRUE(pSmall);
    EXPECT_GE(CParallelPages::ThreadsFor(*pSmall), 1);
    EXPECT_LE(CParallelPages::ThreadsFor(*pSmall), CParallelPages::kMaxThreads);
    // An A6 page at 6,000 dpi takes about 2.3 GB: one at a time.
    const auto pHuge = CreateFileDevice(dir.filePath("out.png"), kA6, 6000, 12, nullptr);
    ASSERT_TRUE(pHuge);
    EXPECT_GT(pHuge->PageMemory(), CParallelPages::kMemoryBudget);
    EXPECT_EQ(CParallelPages::ThreadsFor(*pHuge), 1);
}

} // namespace
