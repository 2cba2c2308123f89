/*
 * Composes pages on a second thread and paints them on the calling one, with the channel handing
 * the pages across. pInfo is filled before the thread starts, since the loop there uses it.
 * Painting goes to several painters where the device allows it, otherwise to a single CPainterDC.
 */
#include "gdi/PipelinedPrint.h"

#include "gdi/ComposingDC.h"
#include "gdi/FontMapper.h"
#include "gdi/ParallelPages.h"

#include <thread>

bool RunPrintLoopPipelined(CView* pView, CPageDevice* pDevice, CPrintInfo* pInfo,
                           const std::function<bool(int nPage)>& fnPage) {
    CPageChannel channel;
    CComposingDC composer(pDevice, &channel);
    pInfo->m_rectDraw = composer.GetClipBox();
    const QRectF rcPaper = pDevice->PaperInches();
    // The paper's corner is given relative to the printable area: a left of -0.25 inch becomes a
    // margin of 0.25, and m_rectPaper.left is -25.
    pInfo->SetPaperInches(rcPaper.width(), rcPaper.height(), -rcPaper.left(), -rcPaper.top());
    bool bComposed = false;
    std::thread thread([&] {
        // Only the main thread realises fonts; the sheet's measuring goes to it.
        FontMapper::SetThreadMeasurer(
            [&](const LOGFONT& lf, const QString& str) { return composer.Measure(lf, str); });
        bComposed = RunPrintLoop(pView, &composer, pInfo, {});
        FontMapper::SetThreadMeasurer({});
        channel.Close();
    });
    bool bPainted = true;
    int nThreads = CParallelPages::ThreadsFor(*pDevice);
    if (nThreads > 1 && !pDevice->CanDrawPagesApart() && !pDevice->SplitIntoParts(nThreads))
        nThreads = 1;
    if (nThreads > 1) {
        CParallelPages pages(pDevice, nThreads, fnPage);
        channel.Serve([&](CComposedPage& page) { return pages.Add(std::move(page)); });
        bPainted = pages.Finish();
    } else {
        CPainterDC dc(pDevice);
        channel.Serve([&](CComposedPage& page) {
            return PaintComposedPage(&dc, page) && (!fnPage || fnPage(page.nPage));
        });
    }
    // bComposed is written by the other thread and may be read only after the join.
    thread.join();
    return bComposed && bPainted && !channel.Failed();
}
