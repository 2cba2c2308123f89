/*
 * Gives a view its default printing behaviour and runs a job page by page. The print dialog is one
 * handler shared by the whole process, which DoPreparePrinting calls with the CPrintInfo whose
 * page range RunPrintLoop later walks.
 */
#include "gdi/View.h"

namespace {
std::function<bool(CPrintInfo*)>& PrintDialogHandler() {
    static std::function<bool(CPrintInfo*)> s_fn;
    return s_fn;
}
} // namespace

void CView::OnPrepareDC(CDC* pDC, CPrintInfo*) {
    pDC->SetMapMode(m_nMapMode);
}

bool CView::DoPreparePrinting(CPrintInfo* pInfo) {
    if (pInfo->m_bDirect || pInfo->m_bPreview || !PrintDialogHandler())
        return true;
    return PrintDialogHandler()(pInfo);
}

void CView::SetPrintDialogHandler(std::function<bool(CPrintInfo*)> fn) {
    PrintDialogHandler() = std::move(fn);
}

bool RunPrintLoop(CView* pView, CDC* pDC, CPrintInfo* pInfo,
                  const std::function<bool(int nPage)>& fnPage) {
    pDC->SetPrinting(true);
    pView->OnBeginPrinting(pDC, pInfo);
    bool bOk = true;
    pInfo->m_bContinuePrinting = true;
    // Read once, after OnBeginPrinting, so that callback can still set the last page; a range of 2
    // to 4 prints 2, 3 and 4.
    const int nTo = pInfo->GetToPage();
    for (pInfo->m_nCurPage = pInfo->GetFromPage();
         pInfo->m_nCurPage <= nTo && pInfo->m_bContinuePrinting; ++pInfo->m_nCurPage) {
        pView->OnPrepareDC(pDC, pInfo);
        // Tested before StartPage so that a view ending the job here starts no extra page; bOk
        // stays true.
        if (!pInfo->m_bContinuePrinting)
            break;
        if (!pDC->StartPage(pInfo->m_nCurPage)) {
            bOk = false;
            break;
        }
        pView->OnPrint(pDC, pInfo);
        if (!pDC->EndPage(pInfo->m_nCurPage)) {
            bOk = false;
            break;
        }
        if (fnPage && !fnPage(pInfo->m_nCurPage)) {
            bOk = false;
            break;
        }
    }
    pView->OnEndPrinting(pDC, pInfo);
    return bOk;
}
