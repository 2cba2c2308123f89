/*
 * Shows a sheet larger than its window: the size given in logical units becomes scroll ranges in
 * pixels, and painting turns the bar positions back into a logical origin before OnDraw runs. The
 * zoom is a factor inside ScreenDpiX and ScreenDpiY, so the bars, the drawing and measuring
 * contexts follow it together, provided UpdateBars runs after each change of size, zoom or window.
 * Qt's mouse events are handed on as overridable handlers with key flags, and the event is held
 * meanwhile so that a handler's default can pass it back to Qt.
 */
#include "platform/ScrollView.h"

#include "gdi/PainterDC.h"
#include "platform/Document.h"
#include "platform/FrameWnd.h"
#include "platform/FrameworkIds.h"
#include "platform/PaperPalette.h"
#include "platform/PreviewView.h"
#include "platform/PrintJob.h"
#include "platform/WinApp.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// For a release, buttons() no longer holds the button let go, so only those still down are
// flagged. Shift with a left press gives 0x1 | 0x4 = 5.
unsigned KeyFlags(const QMouseEvent* pEvent) {
    unsigned nFlags = 0;
    if (pEvent->buttons() & Qt::LeftButton)
        nFlags |= MK_LBUTTON;
    if (pEvent->buttons() & Qt::RightButton)
        nFlags |= MK_RBUTTON;
    if (pEvent->buttons() & Qt::MiddleButton)
        nFlags |= MK_MBUTTON;
    if (pEvent->modifiers() & Qt::ShiftModifier)
        nFlags |= MK_SHIFT;
    if (pEvent->modifiers() & Qt::ControlModifier)
        nFlags |= MK_CONTROL;
    return nFlags;
}

// The point is in viewport pixels, rounded to the nearest, with neither the scroll position nor
// the zoom taken out.
CPoint ClientPoint(const QMouseEvent* pEvent) {
    const QPoint pt = pEvent->position().toPoint();
    return {pt.x(), pt.y()};
}

} // namespace

CScrollView::CScrollView(QWidget* pParent) : QAbstractScrollArea(pParent) {
    for (QScrollBar* pBar : {horizontalScrollBar(), verticalScrollBar()}) {
        // Qt emits actionTriggered after it has moved the slider position by its own page step but
        // before value() changes. Setting the position again from value() therefore replaces Qt's
        // step: at value 200 with a page of 80 the bar goes to 280, however large the window is.
        connect(pBar, &QAbstractSlider::actionTriggered, this, [this, pBar](int nAction) {
            const int nPage = pBar == horizontalScrollBar() ? m_nPageX : m_nPageY;
            if (nAction == QAbstractSlider::SliderPageStepAdd)
                pBar->setSliderPosition(pBar->value() + nPage);
            else if (nAction == QAbstractSlider::SliderPageStepSub)
                pBar->setSliderPosition(pBar->value() - nPage);
        });
    }
    // The sheet draws its ink on the window's background: paper under any colour scheme.
    viewport()->setAutoFillBackground(true);
    SetPaperPalette(viewport());
    setFocusPolicy(Qt::StrongFocus);
}

// Takes the view off its document, which would otherwise keep a pointer to a destroyed view.
CScrollView::~CScrollView() {
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

// The installed function holds the bare pointer, so SetDocument(nullptr) has to come before the
// document is destroyed. The empty function makes UpdateAllViews fall back to repainting this view
// alone.
void CScrollView::SetDocument(CDocument* pDocument) {
    m_pDocument = pDocument;
    if (pDocument)
        SetUpdateAllViews([pDocument] { pDocument->UpdateAllViews(nullptr); });
    else
        SetUpdateAllViews({});
}

// The search climbs from the parent, so the frame may be any number of widgets above the view.
CFrameWnd* CScrollView::GetParentFrame() const {
    for (QWidget* pWidget = parentWidget(); pWidget; pWidget = pWidget->parentWidget()) {
        if (auto* pFrame = dynamic_cast<CFrameWnd*>(pWidget))
            return pFrame;
    }
    return nullptr;
}

void CScrollView::SetScrollSizes(int nMapMode, const CSize& sizeTotal) {
    m_nMapMode = nMapMode;
    m_sizeTotal = sizeTotal;
    UpdateBars();
    viewport()->update();
}

// At 96 dpi and zoom 1.5 this gives 144, so a sheet 850 units wide takes 1224 pixels. Without a
// screen 96 is assumed.
double CScrollView::ScreenDpiX() const {
    const QScreen* pScreen = screen();
    // The logical inch, which follows the desktop's scale, as the original platform maps a
    // screen: the sheet grows with the menus and dialogs.
    return (pScreen ? pScreen->logicalDotsPerInchX() : 96.0) * m_dZoom;
}

double CScrollView::ScreenDpiY() const {
    const QScreen* pScreen = screen();
    return (pScreen ? pScreen->logicalDotsPerInchY() : 96.0) * m_dZoom;
}

// At 96 dpi and zoom 1, a sheet of 850 by 1100 units is 816 by 1056 pixels. Page clicks then move
// 81 and 105 pixels, line steps 8 and 10, and in a view 600 pixels wide the horizontal range is 0
// to 216. Sizes are rounded up so the last part of a pixel can still be reached, and steps are at
// least 1 even for an empty sheet. setRange also pulls a position beyond the new end back into
// range.
void CScrollView::UpdateBars() {
    // Logical units of MM_LOENGLISH are hundredths of an inch.
    const int nWidth = int(std::ceil(m_sizeTotal.cx * ScreenDpiX() / 100.0));
    const int nHeight = int(std::ceil(m_sizeTotal.cy * ScreenDpiY() / 100.0));
    const QSize sizeView = viewport()->size();
    m_nPageX = std::max(1, nWidth / 10);
    m_nPageY = std::max(1, nHeight / 10);
    // The thumb shows the visible part of the sheet; a page click still moves a tenth of it
    // (the bars' actionTriggered, in the constructor).
    horizontalScrollBar()->setRange(0, qMax(0, nWidth - sizeView.width()));
    horizontalScrollBar()->setPageStep(std::max(1, sizeView.width()));
    horizontalScrollBar()->setSingleStep(std::max(1, m_nPageX / 10));
    verticalScrollBar()->setRange(0, qMax(0, nHeight - sizeView.height()));
    verticalScrollBar()->setPageStep(std::max(1, sizeView.height()));
    verticalScrollBar()->setSingleStep(std::max(1, m_nPageY / 10));
}

// Printing takes only the mapping mode, since the scroll position belongs to the window. On screen
// a bar at 96 pixels and 96 dpi stands for 100 units, or 50 units at zoom 2.
void CScrollView::OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) {
    pDC->SetMapMode(m_nMapMode);
    if (pDC->IsPrinting() || pInfo)
        return;
    // Scrolling moves the logical point that sits at the window's corner.
    const int nX = int(std::lround(horizontalScrollBar()->value() * 100.0 / ScreenDpiX()));
    const int nY = int(std::lround(verticalScrollBar()->value() * 100.0 / ScreenDpiY()));
    // Logical y grows upward in this mapping mode, so scrolling down makes the origin's y
    // negative.
    pDC->SetWindowOrg(nX, -nY);
}

// Uses the same zoomed resolution as paintEvent, so measurements agree with what is drawn. The
// context is returned without a call to OnPrepareDC, so the mapping mode and the scroll origin are
// left to the caller.
std::unique_ptr<CDC> CScrollView::GetDC() {
    if (!screen())
        return nullptr;
    return std::make_unique<CPainterDC>(nullptr, ScreenDpiX(), ScreenDpiY(),
                                        QRectF(viewport()->rect()));
}

void CScrollView::OnFilePrint() {
    if (CWinApp* pApp = AfxGetApp())
        pApp->PrintView(this, window(), m_pDocument ? m_pDocument->GetTitle() : QString());
}

// Does nothing outside a frame or while the frame already shows a preview. The page count goes by
// address, so the preview works on the application's own value and not on a copy.
void CScrollView::OnFilePrintPreview() {
    CFrameWnd* pFrame = GetParentFrame();
    CWinApp* pApp = AfxGetApp();
    if (!pFrame || !pApp || pFrame->IsInPreviewMode())
        return;
    pApp->WaitForProfileWrites();
    CPreviewView::DoPrintPreview(pFrame, this, pApp->GetPrinter(), &pApp->m_nNumPreviewPages);
}

// The default of each handler works only during a Qt mouse event, while m_pCurrentMouse is set;
// called at another time it does nothing. An override that does not call it keeps the event from
// Qt's default processing.
void CScrollView::OnLButtonDown(unsigned, const CPoint&) {
    if (m_pCurrentMouse)
        QAbstractScrollArea::mousePressEvent(m_pCurrentMouse);
}

void CScrollView::OnLButtonUp(unsigned, const CPoint&) {
    if (m_pCurrentMouse)
        QAbstractScrollArea::mouseReleaseEvent(m_pCurrentMouse);
}

void CScrollView::OnLButtonDblClk(unsigned, const CPoint&) {
    if (m_pCurrentMouse)
        QAbstractScrollArea::mouseDoubleClickEvent(m_pCurrentMouse);
}

void CScrollView::OnRButtonDown(unsigned, const CPoint&) {
    if (m_pCurrentMouse)
        QAbstractScrollArea::mousePressEvent(m_pCurrentMouse);
}

void CScrollView::OnRButtonUp(unsigned, const CPoint&) {
    if (m_pCurrentMouse)
        QAbstractScrollArea::mouseReleaseEvent(m_pCurrentMouse);
}

void CScrollView::OnMouseMove(unsigned, const CPoint&) {
    if (m_pCurrentMouse)
        QAbstractScrollArea::mouseMoveEvent(m_pCurrentMouse);
}

// Only the left and right buttons have handlers; the others go straight to Qt.
void CScrollView::mousePressEvent(QMouseEvent* pEvent) {
    m_pCurrentMouse = pEvent;
    if (pEvent->button() == Qt::LeftButton)
        OnLButtonDown(KeyFlags(pEvent), ClientPoint(pEvent));
    else if (pEvent->button() == Qt::RightButton)
        OnRButtonDown(KeyFlags(pEvent), ClientPoint(pEvent));
    else
        QAbstractScrollArea::mousePressEvent(pEvent);
    // Qt owns the event and it may be gone after this call, so the pointer must not outlast it.
    m_pCurrentMouse = nullptr;
}

void CScrollView::mouseReleaseEvent(QMouseEvent* pEvent) {
    m_pCurrentMouse = pEvent;
    if (pEvent->button() == Qt::LeftButton)
        OnLButtonUp(KeyFlags(pEvent), ClientPoint(pEvent));
    else if (pEvent->button() == Qt::RightButton)
        OnRButtonUp(KeyFlags(pEvent), ClientPoint(pEvent));
    else
        QAbstractScrollArea::mouseReleaseEvent(pEvent);
    m_pCurrentMouse = nullptr;
}

// Qt sends this in place of the second press, so a double click reaches the handlers as down, up,
// double click, up. Only the left button has a double-click handler.
void CScrollView::mouseDoubleClickEvent(QMouseEvent* pEvent) {
    m_pCurrentMouse = pEvent;
    if (pEvent->button() == Qt::LeftButton)
        OnLButtonDblClk(KeyFlags(pEvent), ClientPoint(pEvent));
    else
        QAbstractScrollArea::mouseDoubleClickEvent(pEvent);
    m_pCurrentMouse = nullptr;
}

// Without mouse tracking on the viewport, Qt sends moves only while a button is held.
void CScrollView::mouseMoveEvent(QMouseEvent* pEvent) {
    m_pCurrentMouse = pEvent;
    OnMouseMove(KeyFlags(pEvent), ClientPoint(pEvent));
    m_pCurrentMouse = nullptr;
}

void CScrollView::paintEvent(QPaintEvent* pEvent) {
    // The paint events of a scroll area are those of its viewport, so the painter must open on
    // that and not on the view itself.
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    CPainterDC dc(&painter, ScreenDpiX(), ScreenDpiY(), QRectF(pEvent->rect()));
    // Has to come before OnDraw, which draws in logical units and relies on the mapping mode and
    // the scrolled origin.
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

namespace {

// The zoom steps, from a quarter to four times true size.
constexpr double kZoomSteps[] = {0.25, 0.33, 0.5, 0.67, 0.75, 0.9, 1.0,
                                 1.1,  1.25, 1.5, 2.0,  3.0,  4.0};

// The limits are the first and last entries of kZoomSteps, so the table has to stay in ascending
// order.
double ClampZoom(double dZoom) {
    return std::clamp(dZoom, kZoomSteps[0], kZoomSteps[std::size(kZoomSteps) - 1]);
}

// The next step above dZoom (nDirection > 0) or below it (< 0); dZoom itself when there is none.
double NextZoomStep(double dZoom, int nDirection) {
    double dNext = dZoom;
    // Going up, the first larger step is the answer; going down, each smaller step replaces the
    // one before, so the last one stays. From 0.8 that gives 0.9 or 0.75. The small tolerance
    // keeps a zoom that differs from a step only by rounding from counting as beside it.
    for (double dStep : kZoomSteps) {
        if (nDirection > 0 && dStep > dZoom + 1e-9)
            return dStep;
        if (nDirection < 0 && dStep < dZoom - 1e-9)
            dNext = dStep;
    }
    return dNext;
}

} // namespace

void CScrollView::SetZoom(double dZoom, const QPointF& ptAnchor) {
    dZoom = ClampZoom(dZoom);
    // Compared after clamping, so zooming on at either limit neither repaints nor writes the
    // setting.
    if (dZoom == m_dZoom)
        return;
    // The sheet point under the anchor, in pixels at the old zoom, scaled to the new one.
    const double dRatio = dZoom / m_dZoom;
    // Both positions are read before UpdateBars, which may clamp them. With the bar at 100, the
    // anchor at 50 and the zoom going from 1 to 2, the point at 150 moves to 300 and the bar to
    // 250.
    const double dX = horizontalScrollBar()->value() + ptAnchor.x();
    const double dY = verticalScrollBar()->value() + ptAnchor.y();
    m_dZoom = dZoom;
    // The ranges must be those of the new zoom before setValue, which clamps to them; near the
    // sheet's edges that clamping can shift the anchored point.
    UpdateBars();
    horizontalScrollBar()->setValue(int(std::lround(dX * dRatio - ptAnchor.x())));
    verticalScrollBar()->setValue(int(std::lround(dY * dRatio - ptAnchor.y())));
    viewport()->update();
    OnZoomChanged();
}

// Stores whole percents, 67 for 0.67. An override has to call this one for the zoom to be kept.
void CScrollView::OnZoomChanged() {
    if (CWinApp* pApp = AfxGetApp())
        pApp->WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("Zoom"),
                              int(std::lround(m_dZoom * 100)));
}

// The kept zoom is read once, at the first show; later shows leave the current zoom alone.
void CScrollView::showEvent(QShowEvent* pEvent) {
    QAbstractScrollArea::showEvent(pEvent);
    if (m_bZoomLoaded)
        return;
    m_bZoomLoaded = true;
    CWinApp* pApp = AfxGetApp();
    const int nPercent =
        pApp ? pApp->GetProfileInt(QStringLiteral("Settings"), QStringLiteral("Zoom"), 100) : 100;
    // Sets the member directly and not through SetZoom, so loading does not call OnZoomChanged and
    // write the value back. Zero and negative values are ignored, and 1000 is clamped to 4.0.
    if (nPercent != 100 && nPercent > 0) {
        m_dZoom = ClampZoom(nPercent / 100.0);
        UpdateBars();
    }
}

void CScrollView::ZoomIn() {
    SetZoom(NextZoomStep(m_dZoom, 1));
}

void CScrollView::ZoomOut() {
    SetZoom(NextZoomStep(m_dZoom, -1));
}

void CScrollView::ZoomToFitWidth() {
    // The sizes are divisors below, so an empty sheet is left as it is.
    if (m_sizeTotal.cx <= 0 || m_sizeTotal.cy <= 0)
        return;
    // Pixels per logical unit at true size; the zoom only scales them.
    const double dPerUnitX = ScreenDpiX() / m_dZoom / 100.0;
    const double dPerUnitY = ScreenDpiY() / m_dZoom / 100.0;
    int nWidth = viewport()->width();
    // A sheet that, fitted, is taller than the window brings the vertical bar, which takes its
    // share of the width: fit into what is left.
    const double dFit = nWidth / (m_sizeTotal.cx * dPerUnitX);
    // With a bar already visible the viewport's width is without it. Otherwise, a true size of 816
    // by 1056 pixels in a window of 1000 by 800 would fit at about 1.225 and be some 1294 high, so
    // the bar will come; if it is 16 wide, 984 / 816 gives a zoom of 1.20.
    if (!verticalScrollBar()->isVisible() &&
        m_sizeTotal.cy * dPerUnitY * dFit > viewport()->height())
        nWidth -= style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Rounded down to a whole percent, as the zoom is kept, so the sheet never overflows.
    SetZoom(std::floor(nWidth / (m_sizeTotal.cx * dPerUnitX) * 100.0) / 100.0);
}

// Qt sends ShortcutOverride before it looks for a shortcut, and accepting it makes the key arrive
// in keyPressEvent instead. There Qt's page action moves the bar by m_nPageY, through the
// constructor's connection. A sheet that fits has the range 0 to 0, so both keys go on to the
// window, which can ask TakePageKeyEdge which end was met.
bool CScrollView::event(QEvent* pEvent) {
    if (pEvent->type() == QEvent::ShortcutOverride) {
        auto* pKey = static_cast<QKeyEvent*>(pEvent);
        const bool bDown = pKey->key() == Qt::Key_PageDown;
        if ((bDown || pKey->key() == Qt::Key_PageUp) && pKey->modifiers() == Qt::NoModifier) {
            const QScrollBar* pBar = verticalScrollBar();
            const bool bCanScroll =
                bDown ? pBar->value() < pBar->maximum() : pBar->value() > pBar->minimum();
            // Taken here, the key scrolls; let through, it reaches the window's shortcut.
            m_nPageKeyEdge = bCanScroll ? 0 : bDown ? 1 : -1;
            if (bCanScroll) {
                pEvent->accept();
                return true;
            }
        }
    }
    return QAbstractScrollArea::event(pEvent);
}

void CScrollView::keyPressEvent(QKeyEvent* pEvent) {
    // A page key no shortcut took.
    m_nPageKeyEdge = 0;
    // Tests for Ctrl among other modifiers, because many keyboards need Shift to type a plus;
    // Key_Equal serves the same key without Shift.
    if (pEvent->modifiers() & Qt::ControlModifier) {
        switch (pEvent->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            ZoomIn();
            return;
        case Qt::Key_Minus:
            ZoomOut();
            return;
        case Qt::Key_0:
            SetZoom(1.0);
            return;
        case Qt::Key_9:
            ZoomToFitWidth();
            return;
        default:
            break;
        }
    }
    QAbstractScrollArea::keyPressEvent(pEvent);
}

void CScrollView::wheelEvent(QWheelEvent* pEvent) {
    if (pEvent->modifiers() & Qt::ControlModifier) {
        // Only the sign of the delta counts, so each event moves one step at most: 120 takes 1.0
        // to 1.1 and -120 takes it to 0.9. A purely sideways turn has a y of 0 and leaves the zoom
        // as it is.
        SetZoom(NextZoomStep(m_dZoom, pEvent->angleDelta().y()), pEvent->position());
        pEvent->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(pEvent);
}

void CScrollView::resizeEvent(QResizeEvent* pEvent) {
    QAbstractScrollArea::resizeEvent(pEvent);
    // The ranges depend on the viewport's size, which also changes when a scroll bar appears or
    // goes.
    UpdateBars();
}
