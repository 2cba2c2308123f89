// A page's drawing calls kept with the device-context state each was made in, to be painted
// later, or on another thread, exactly as they would have been painted at once.
#pragma once

#include "gdi/DC.h"

#include <QString>
#include <memory>
#include <vector>

struct CDrawCall {
    bool bText = false; // else a line from (x1, y1) to (x2, y2)
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    QString strText;
    bool bStockFont = true;
    LOGFONT lf;
    COLORREF textColor = 0;
    COLORREF bkColor = 0;
    int nBkMode = OPAQUE;
    int nMapMode = MM_TEXT;
    CPoint ptOrg;
    int nPenStyle = PS_SOLID;
    int nPenWidth = 0;
    COLORREF penColor = 0;
    // Set for a picture over the box (x1, y1)-(x2, y2), shown inside rcClip.
    std::shared_ptr<const CPicture> pPicture;
    CRect rcClip;
    // A module grid at (x1, y1), x2 its side; shared by the cards that show the same one.
    std::shared_ptr<const CModuleGrid> pModules;
};

struct CComposedPage {
    int nPage = 0;
    std::vector<CDrawCall> calls;
};

// Paints the page on pDC between its StartPage and EndPage; false when either fails.
bool PaintComposedPage(CDC* pDC, const CComposedPage& page);
