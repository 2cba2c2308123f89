// Print preview in the frame window: the pages of a view drawn through its OnPrint on sheets of
// the printer's paper, one or two side by side, with zoom, page turning and the page numbers in
// the status bar's message pane.
#pragma once

#include "gdi/PrintInfo.h"
#include "platform/CmdTarget.h"
#include "platform/PreviewBar.h"

#include <QAbstractScrollArea>
#include <QPageLayout>
#include <QPointer>

class CDC;
class CFrameWnd;
class CScrollView;
class QPrinter;

class CPreviewView : public QAbstractScrollArea, public CCmdTarget {
    Q_OBJECT
public:
    enum EZoom { ZOOM_OUT, ZOOM_MIDDLE, ZOOM_IN };

    // Shows the preview of pView in pFrame. *pnNumPages holds the pages shown side by side (0 or
    // 1: one, 2: two) and takes the choice the user makes. False when the view refused the job.
    static bool DoPrintPreview(CFrameWnd* pFrame, CScrollView* pView, QPrinter* pPrinter,
                               int* pnNumPages);
    // The preview that pFrame shows, or nullptr.
    static CPreviewView* GetPreview(CFrameWnd* pFrame);

    bool OnCmdMsg(int nID, int nCode, CCmdUI* pCmdUI) override;

    // Draws page nPage as preview and printing do, on any device context.
    void RenderPage(CDC* pDC, int nPage);

    int GetCurrentPage() const { return m_nCurrentPage; }
    // The pages on show: one, or two side by side when zoomed out.
    int GetPagesShown() const;
    int GetNumPages() const { return m_nPages; }
    EZoom GetZoomState() const { return m_eZoom; }
    const CPrintInfo& GetPrintInfo() const { return m_info; }
    // The sheet and its printable area, as the printer of the preview has them.
    const QPageLayout& GetPageLayout() const { return m_layout; }
    CPreviewBar* GetBar() const { return m_pBar; }

    void OnPreviewClose();
    void OnPreviewPrint();
    void OnNextPage();
    void OnPrevPage();
    void OnNumPageChange();
    void OnZoomIn();
    void OnZoomOut();
    void OnUpdateNextPage(CCmdUI* pCmdUI);
    void OnUpdatePrevPage(CCmdUI* pCmdUI);
    void OnUpdateNumPageChange(CCmdUI* pCmdUI);
    void OnUpdateZoomIn(CCmdUI* pCmdUI);
    void OnUpdateZoomOut(CCmdUI* pCmdUI);

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    CPreviewView(CFrameWnd* pFrame, CScrollView* pView, QPrinter* pPrinter, int* pnNumPages);

    void SetCurrentPage(int nPage);
    void SetZoomState(EZoom eZoom, const QPointF& ptFocus);
    // Screen pixels per inch of paper in the current zoom.
    double Scale() const;
    // Where the sheet of slot nSlot lies in viewport pixels.
    QRectF SheetRect(int nSlot) const;
    QSizeF SheetPixels() const;
    void UpdateBars();
    void ShowPageNumber();

    static const CCmdEntry<CPreviewView> s_commandMap[];

    CFrameWnd* m_pFrame;
    CScrollView* m_pView;
    QPrinter* m_pPrinter;
    int* m_pnNumPages;
    QPageLayout m_layout;
    double m_dPrinterDpi = 1200;
    CPrintInfo m_info;
    int m_nCurrentPage = 1;
    int m_nPages = 1;
    EZoom m_eZoom = ZOOM_OUT;
    QPointer<CPreviewBar> m_pBar;
};
