// A scrolling view window that paints through CView::OnDraw in a mapping mode.
#pragma once

#include "platform/View.h"

#include <QAbstractScrollArea>

class CScrollView : public QAbstractScrollArea, public CView {
    Q_OBJECT
public:
    explicit CScrollView(QWidget* pParent = nullptr);

    // The scrollable size in logical units of the mapping mode.
    void SetScrollSizes(int nMapMode, const CSize& sizeTotal);
    CSize GetTotalSize() const { return m_sizeTotal; }

    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo = nullptr) override;

    // Pixels per inch of the screen the view is on.
    double ScreenDpiX() const;
    double ScreenDpiY() const;

    // Asks for a repaint of the whole view (the document's UpdateAllViews).
    void OnUpdate() { viewport()->update(); }

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void UpdateBars();

    CSize m_sizeTotal;
};
