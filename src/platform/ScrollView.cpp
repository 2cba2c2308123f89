#include "platform/ScrollView.h"

#include "platform/PainterDC.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <cmath>

CScrollView::CScrollView(QWidget* pParent) : QAbstractScrollArea(pParent) {
    viewport()->setAutoFillBackground(true);
    QPalette pal = viewport()->palette();
    pal.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(pal);
}

void CScrollView::SetScrollSizes(int nMapMode, const CSize& sizeTotal) {
    m_nMapMode = nMapMode;
    m_sizeTotal = sizeTotal;
    UpdateBars();
    viewport()->update();
}

double CScrollView::ScreenDpiX() const {
    const QScreen* pScreen = screen();
    return pScreen ? pScreen->physicalDotsPerInchX() : 96.0;
}

double CScrollView::ScreenDpiY() const {
    const QScreen* pScreen = screen();
    return pScreen ? pScreen->physicalDotsPerInchY() : 96.0;
}

void CScrollView::UpdateBars() {
    // Logical units of MM_LOENGLISH are hundredths of an inch.
    const int nWidth = int(std::ceil(m_sizeTotal.cx * ScreenDpiX() / 100.0));
    const int nHeight = int(std::ceil(m_sizeTotal.cy * ScreenDpiY() / 100.0));
    const QSize sizeView = viewport()->size();
    horizontalScrollBar()->setRange(0, qMax(0, nWidth - sizeView.width()));
    horizontalScrollBar()->setPageStep(sizeView.width());
    horizontalScrollBar()->setSingleStep(qMax(1, sizeView.width() / 10));
    verticalScrollBar()->setRange(0, qMax(0, nHeight - sizeView.height()));
    verticalScrollBar()->setPageStep(sizeView.height());
    verticalScrollBar()->setSingleStep(qMax(1, sizeView.height() / 10));
}

void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
    pDC->SetMapMode(m_nMapMode);
    if (pDC->IsPrinting() || pInfo)
        return;
    // Scrolling moves the logical point that sits at the window's corner.
    const int nX = int(std::lround(horizontalScrollBar()->value() * 100.0 / ScreenDpiX()));
    const int nY = int(std::lround(verticalScrollBar()->value() * 100.0 / ScreenDpiY()));
    pDC->SetWindowOrg(nX, -nY);
}

void CScrollView::paintEvent(QPaintEvent* pEvent) {
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    CPainterDC dc(&painter, ScreenDpiX(), ScreenDpiY(), QRectF(pEvent->rect()));
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

void CScrollView::resizeEvent(QResizeEvent* pEvent) {
    QAbstractScrollArea::resizeEvent(pEvent);
    UpdateBars();
}
