// What the print loop knows about one print or preview job.
#pragma once

#include "wintypes/WinTypes.h"

class CPrintInfo {
public:
    void SetMinPage(int nPage) { m_nMinPage = nPage; }
    void SetMaxPage(int nPage) { m_nMaxPage = nPage; }
    int GetMinPage() const { return m_nMinPage; }
    int GetMaxPage() const { return m_nMaxPage; }

    // The pages chosen for the job; by default all of them.
    void SetPageRange(int nFrom, int nTo) {
        m_nFromPage = nFrom;
        m_nToPage = nTo;
    }
    int GetFromPage() const { return m_nFromPage > 0 ? m_nFromPage : m_nMinPage; }
    int GetToPage() const { return m_nToPage > 0 ? m_nToPage : m_nMaxPage; }

    int m_nCurPage = 1;
    bool m_bContinuePrinting = true;
    bool m_bPreview = false;
    // Printing without the print dialog (batch output).
    bool m_bDirect = false;
    // The page's drawing surface in logical units.
    CRect m_rectDraw;

private:
    int m_nMinPage = 1;
    int m_nMaxPage = 0xFFFF;
    int m_nFromPage = 0;
    int m_nToPage = 0;
};
