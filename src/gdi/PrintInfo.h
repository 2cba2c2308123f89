// What the print loop knows about one print or preview job.
#pragma once

#include "wintypes/WinTypes.h"

#include <cmath>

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
    // The whole sheet of paper in the same units, the printable area's corner at the origin;
    // empty when the device does not say (the surface is then the paper).
    CRect m_rectPaper;
    // What the job asks of the printer about printing on both faces of the paper.
    enum class EDuplex { AsChosen, LongEdge, ShortEdge };
    EDuplex m_eDuplex = EDuplex::AsChosen;

    // The paper of dWidth × dHeight inches whose printable area starts dLeft right of and dTop
    // below its corner, in MM_LOENGLISH units (y up).
    void SetPaperInches(double dWidth, double dHeight, double dLeft, double dTop) {
        auto units = [](double dInches) { return int(std::lround(dInches * 100)); };
        m_rectPaper =
            CRect{-units(dLeft), units(dTop), units(dWidth - dLeft), -units(dHeight - dTop)};
    }

private:
    int m_nMinPage = 1;
    int m_nMaxPage = 0xFFFF;
    int m_nFromPage = 0;
    int m_nToPage = 0;
};
