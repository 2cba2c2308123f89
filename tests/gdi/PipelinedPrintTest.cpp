// Pages composed on a second thread and painted on the main one are the pages the print loop
// paints directly, and a painting failure or a cancel ends the job.
#include "gdi/PipelinedPrint.h"
#include "Render.h"
#include "gdi/PainterDC.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

namespace {

const QPageSize kA6(QPageSize::A6);

// Twelve pages, more than the composer may run ahead: fonts chosen and dropped, the stock font,
// colours, both background modes, pens, a moved origin, and texts placed by their measured width.
class CSheetOfCalls : public CView {
public:
    bool OnPreparePrinting(CPrintInfo* pInfo) override {
        pInfo->SetMaxPage(12);
        return true;
    }
    void OnDraw(CDC* pDC) override {
        const int nPage = m_nPage++;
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
        const QString str = QString::fromUtf8("山田 太郎 No.%1").arg(nPage);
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

    int m_nPage = 1;
    std::vector<std::thread::id> m_threads;
};

// A direct PNG job of the sheet into dir.
struct CSheetJob {
    CSheetJob(const QTemporaryDir& dir, int nDpi)
        : pDevice(CreateFileDevice(dir.filePath("out.png"), kA6, nDpi, 12, nullptr)) {
        info.m_bDirect = true;
    }

    std::unique_ptr<CPageDevice> pDevice;
    CSheetOfCalls view;
    CPrintInfo info;
};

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
        ASSERT_TRUE(job.pDevice);
        ASSERT_TRUE(job.view.OnPreparePrinting(&job.info));
        CPainterDC dc(job.pDevice.get());
        job.info.m_rectDraw = dc.GetClipBox();
        ASSERT_TRUE(RunPrintLoop(&job.view, &dc, &job.info));
        ASSERT_TRUE(job.pDevice->Finish());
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

} // namespace
