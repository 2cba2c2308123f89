// A scrolling view window that paints through CView::OnDraw in a mapping mode, answers commands
// as a command target, belongs to a document, and offers the framework's print and preview
// commands.
#pragma once

#include "gdi/View.h"
#include "platform/CmdTarget.h"

#include <QAbstractScrollArea>
#include <functional>
#include <memory>
#include <utility>

class CDocument;
class CFrameWnd;

// Key and button flags of the mouse messages.
enum : unsigned {
    MK_LBUTTON = 0x1,
    MK_RBUTTON = 0x2,
    MK_SHIFT = 0x4,
    MK_CONTROL = 0x8,
    MK_MBUTTON = 0x10
};

class CScrollView : public QAbstractScrollArea, public CView, public CCmdTarget {
    Q_OBJECT
public:
    explicit CScrollView(QWidget* pParent = nullptr);
    ~CScrollView() override;

    // The scrollable size in logical units of the mapping mode. As the framework's defaults, a
    // page step is a tenth of the size and a line step a tenth of a page.
    void SetScrollSizes(int nMapMode, const CSize& sizeTotal);
    CSize GetTotalSize() const { return m_sizeTotal; }

    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;
    // Called once when the document is first shown.
    virtual void OnInitialUpdate() {}

    // Pixels per inch of the screen the view is on, at the view's zoom.
    double ScreenDpiX() const;
    double ScreenDpiY() const;

    // The view's zoom, 1 for true size (the logical inch). Ctrl with +, - and 0, and Ctrl with
    // the wheel, step it; the sheet's point under the pointer (or the corner) stays put. Ctrl+9
    // fits the sheet's width to the window.
    double GetZoom() const { return m_dZoom; }
    void SetZoom(double dZoom, const QPointF& ptAnchor = QPointF());
    void ZoomIn();
    void ZoomOut();
    void ZoomToFitWidth();
    // Told each change of the zoom; the framework keeps it in its settings
    // ("Settings"/"Zoom", in percent), written only once the user has zoomed.
    virtual void OnZoomChanged();

    // PgUp and PgDn scroll the sheet while it can go that way; at its top or bottom they are
    // left to the window's keys. Where the last one was let through, forgotten as it is told:
    // -1 the top, 1 the bottom, 0 none since.
    int TakePageKeyEdge() { return std::exchange(m_nPageKeyEdge, 0); }

    // Repaints the whole view.
    virtual void OnUpdate() { viewport()->update(); }
    // The document's UpdateAllViews as the view reaches it: the document installs itself with
    // SetUpdateAllViews; without a document only this view repaints.
    void UpdateAllViews() {
        if (m_fnUpdateAllViews)
            m_fnUpdateAllViews();
        else
            OnUpdate();
    }
    void SetUpdateAllViews(std::function<void()> fn) { m_fnUpdateAllViews = std::move(fn); }

    CDocument* GetDocument() const { return m_pDocument; }
    // Called by the document when the view is added to it or the document goes away.
    void SetDocument(CDocument* pDocument);
    // The frame window the view sits in, or nullptr.
    CFrameWnd* GetParentFrame() const;

    // A device context of the view's window for measuring, outside painting; nullptr when the
    // window has none. Qt paints a window only in its paint event, so nothing drawn on it shows.
    virtual std::unique_ptr<CDC> GetDC();
    virtual void ReleaseDC(std::unique_ptr<CDC> pDC) { pDC.reset(); }

    // The framework's print command: the print dialog, the progress box, the pages; message
    // 61702 when printing cannot start.
    void OnFilePrint();
    // The framework's print preview in the frame window.
    void OnFilePrintPreview();

protected:
    // Mouse messages with the key flags and the point in client coordinates. The defaults are
    // the window's default processing.
    virtual void OnLButtonDown(unsigned nFlags, const CPoint& point);
    virtual void OnLButtonUp(unsigned nFlags, const CPoint& point);
    virtual void OnLButtonDblClk(unsigned nFlags, const CPoint& point);
    virtual void OnRButtonDown(unsigned nFlags, const CPoint& point);
    virtual void OnRButtonUp(unsigned nFlags, const CPoint& point);
    virtual void OnMouseMove(unsigned nFlags, const CPoint& point);

    bool event(QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;

private:
    void UpdateBars();

    CSize m_sizeTotal;
    double m_dZoom = 1.0;
    bool m_bZoomLoaded = false;
    // What a page click scrolls, in pixels: a tenth of the sheet, as the framework's default.
    int m_nPageX = 1;
    int m_nPageY = 1;
    int m_nPageKeyEdge = 0;
    std::function<void()> m_fnUpdateAllViews;
    CDocument* m_pDocument = nullptr;
    // The mouse event being handled, for the default processing.
    QMouseEvent* m_pCurrentMouse = nullptr;
};
