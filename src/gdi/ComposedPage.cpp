/*
 * Replays a recorded page in the order its calls were made. Map mode, origin and background are
 * set anew for every call, so none depends on what the one before it left in pDC.
 */
#include "gdi/ComposedPage.h"

bool PaintComposedPage(CDC* pDC, const CComposedPage& page) {
    if (!pDC->StartPage(page.nPage))
        return false;
    for (const CDrawCall& call : page.calls) {
        pDC->SetMapMode(call.nMapMode);
        pDC->SetWindowOrg(call.ptOrg.x, call.ptOrg.y);
        pDC->SetBkMode(call.nBkMode);
        pDC->SetBkColor(call.bkColor);
        // The first match decides: picture, then module grid, then text; a call with none of these
        // is a line.
        if (call.pPicture) {
            pDC->DrawPicture({call.x1, call.y1, call.x2, call.y2}, call.rcClip, call.pPicture);
        } else if (call.pModules) {
            pDC->DrawModules(call.x1, call.y1, call.x2, *call.pModules);
        } else if (call.bText) {
            pDC->SetTextColor(call.textColor);
            CFont font;
            CFont* pOld = nullptr;
            if (!call.bStockFont && font.CreateFontIndirect(&call.lf))
                pOld = pDC->SelectObject(&font);
            pDC->TextOut(call.x1, call.y1, call.strText);
            // The font is local to this branch, so it must be deselected before it is destroyed.
            if (pOld)
                pDC->SelectObject(pOld);
        } else {
            CPen pen(call.nPenStyle, call.nPenWidth, call.penColor);
            CPen* pOld = pDC->SelectObject(&pen);
            pDC->MoveTo(call.x1, call.y1);
            pDC->LineTo(call.x2, call.y2);
            if (pOld)
                pDC->SelectObject(pOld);
        }
    }
    return pDC->EndPage(page.nPage);
}
