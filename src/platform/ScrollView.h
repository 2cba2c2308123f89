// A scrolling view window that paints through CView::OnDraw in a mapping mode.
#pragma once

#include "platform/View.h"

#include <QAbstractScrollArea>
#include <functional>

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

protected:
    void paintEvent(QPaintEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void UpdateBars();

    CSize m_sizeTotal;
    std::function<void()> m_fnUpdateAllViews;
};
