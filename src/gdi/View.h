// What a view offers the drawing and printing machinery: the framework's view callbacks.
#pragma once

#include "gdi/DC.h"
#include "gdi/PrintInfo.h"

#include <QSizeF>
#include <QString>
#include <functional>

class CView {
public:
    virtual ~CView() = default;

    virtual void OnDraw(CDC* pDC) = 0;
    virtual void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr);
    virtual bool OnPreparePrinting(CPrintInfo* pInfo) { return DoPreparePrinting(pInfo); }
    virtual void OnBeginPrinting(CDC*, CPrintInfo*) {}
    virtual void OnPrint(CDC* pDC, CPrintInfo*) { OnDraw(pDC); }
    virtual void OnEndPrinting(CDC*, CPrintInfo*) {}

    // What of the drawing falls outside a printable area of sizeSurfaceInches, for the user;
    // empty when it all fits. pInfo, when given, is the job's, with its paper.
    virtual QString GetPrintAreaProblem(const QSizeF& sizeSurfaceInches,
                                        const CPrintInfo* pInfo = nullptr) {
        (void)sizeSurfaceInches;
        (void)pInfo;
        return {};
    }

    // Asks the user for the job's pages unless the job is direct or a preview; false when the
    // user cancelled.
    bool DoPreparePrinting(CPrintInfo* pInfo);

    // The print dialog the application installs; without one every job is direct.
    static void SetPrintDialogHandler(std::function<bool(CPrintInfo*)> fn);

    int GetMapMode() const { return m_nMapMode; }

protected:
    int m_nMapMode = MM_LOENGLISH;
};

// Drives a job over a paged device context: OnBeginPrinting, then each page from the first
// chosen page while the view lets printing continue (OnPrepareDC, StartPage, OnPrint, EndPage),
// then OnEndPrinting. fnPage, if given, is told each page printed and may cancel by returning
// false. Returns false when a page could not be started or finished, or the job was cancelled.
bool RunPrintLoop(CView* pView, CDC* pDC, CPrintInfo* pInfo,
                  const std::function<bool(int nPage)>& fnPage = {});
