/*
 * Shows a print job on screen by running the view's own printing calls against a painter instead
 * of a printer. DoPrintPreview prepares the job, begins it and switches the frame over, and
 * OnPreviewClose ends the job and switches back, so OnBeginPrinting and OnEndPrinting stay paired.
 * In between, the state is the current page, the number of sheets side by side and the zoom;
 * SetCurrentPage and SetZoomState refresh scroll bars, picture, status text and commands after a
 * change. Painting and mouse hits both take their geometry from Scale and SheetRect, so a click
 * lands on the sheet that was drawn there.
 */
#include "platform/PreviewView.h"

#include "gdi/PainterDC.h"
#include "gdi/StringFormat.h"
#include "gdi/printer/PrinterDevice.h"
#include "platform/FrameWnd.h"
#include "platform/FrameworkIds.h"
#include "platform/PreviewBar.h"
#include "platform/ScrollView.h"
#include "res/Resource.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cstdio>

namespace {

// Space around and between the sheets, in pixels.
constexpr double kMargin = 12;
// The workspace behind the sheets.
const QColor kWorkspace(128, 128, 128);

} // namespace

// Close and print have no update handler, as neither depends on the page or the zoom.
const CCmdEntry<CPreviewView> CPreviewView::s_commandMap[] = {
    {AFX_ID_PREVIEW_CLOSE, &CPreviewView::OnPreviewClose, nullptr},
    {AFX_ID_PREVIEW_NUMPAGE, &CPreviewView::OnNumPageChange, &CPreviewView::OnUpdateNumPageChange},
    {AFX_ID_PREVIEW_NEXT, &CPreviewView::OnNextPage, &CPreviewView::OnUpdateNextPage},
    {AFX_ID_PREVIEW_PREV, &CPreviewView::OnPrevPage, &CPreviewView::OnUpdatePrevPage},
    {AFX_ID_PREVIEW_PRINT, &CPreviewView::OnPreviewPrint, nullptr},
    {AFX_ID_PREVIEW_ZOOMIN, &CPreviewView::OnZoomIn, &CPreviewView::OnUpdateZoomIn},
    {AFX_ID_PREVIEW_ZOOMOUT, &CPreviewView::OnZoomOut, &CPreviewView::OnUpdateZoomOut},
};

// The frame is the Qt parent, which is how GetPreview finds this object. Any stored count other
// than 2 opens with one sheet.
CPreviewView::CPreviewView(CFrameWnd* pFrame, CScrollView* pView, QPrinter* pPrinter,
                           int* pnNumPages)
    : QAbstractScrollArea(pFrame), m_pFrame(pFrame), m_pView(pView), m_pPrinter(pPrinter),
      m_pnNumPages(pnNumPages), m_layout(PrintableAreaLayout(pPrinter)),
      m_dPrinterDpi(pPrinter->resolution()) {
    // Set before DoPrintPreview hands m_info to OnPreparePrinting, so the view knows from its
    // first call that this is a preview.
    m_info.m_bPreview = true;
    // A back page is placed on the paper it lands on.
    {
        const QRectF rcFull = m_layout.fullRect(QPageLayout::Inch);
        const QRectF rcPaint = ExactPaintRectInches(m_layout);
        m_info.SetPaperInches(rcFull.width(), rcFull.height(), rcPaint.left(), rcPaint.top());
    }
    m_nPages = *pnNumPages == 2 ? 2 : 1;
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    // paintEvent fills the whole exposed area itself, so a background fill by Qt would be drawn
    // twice.
    viewport()->setAutoFillBackground(false);
    setAccessibleName(LoadResString(IDS_PREVIEW_NAME));
}

// On both failure paths the preview is deleted by hand, or it would live on as a child of the
// frame. They lie before OnBeginPrinting, so no OnEndPrinting is owed there.
bool CPreviewView::DoPrintPreview(CFrameWnd* pFrame, CScrollView* pView, QPrinter* pPrinter,
                                  int* pnNumPages) {
    auto* pPreview = new CPreviewView(pFrame, pView, pPrinter, pnNumPages);
    if (!pView->OnPreparePrinting(&pPreview->m_info)) {
        delete pPreview;
        return false;
    }
    auto* pBar = new CPreviewBar(pFrame);
    QString strError;
    if (!pBar->Create(pFrame, AFX_IDW_PREVIEW_BAR, pFrame->GetCommandActions(), &strError)) {
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(QCoreApplication::applicationName()),
                     qUtf8Printable(strError));
        delete pBar;
        delete pPreview;
        return false;
    }
    pPreview->m_pBar = pBar;
    const QSizeF sizeMM = pPreview->m_layout.fullRect(QPageLayout::Millimeter).size();
    pBar->SetPaperText(LoadResString(IDS_PREVIEW_PAPER)
                           .arg(pPreview->m_layout.pageSize().name(),
                                QString::number(sizeMM.width(), 'f', 1),
                                QString::number(sizeMM.height(), 'f', 1)));
    const QRectF rcPaint = pPreview->m_layout.paintRect(QPageLayout::Inch);
    // No painter stands behind this context: it gives the view the printer's resolution and
    // printable size to measure with. At 1200 dpi an area 8 inches wide is 9600 units wide.
    CPainterDC dc(nullptr, pPreview->m_dPrinterDpi, pPreview->m_dPrinterDpi,
                  QRectF(0, 0, rcPaint.width() * pPreview->m_dPrinterDpi,
                         rcPaint.height() * pPreview->m_dPrinterDpi));
    dc.SetPrinting(true);
    pView->OnBeginPrinting(&dc, &pPreview->m_info);
    // The callback lets the frame end the preview by the same path as the close command.
    pFrame->OnSetPreviewMode(true, pPreview, pBar, pPreview,
                             [pPreview] { pPreview->OnPreviewClose(); });
    // Read only now, since OnPreparePrinting and OnBeginPrinting both get m_info and can set the
    // page range.
    pPreview->SetCurrentPage(pPreview->m_info.GetMinPage());
    return true;
}

CPreviewView* CPreviewView::GetPreview(CFrameWnd* pFrame) {
    return pFrame ? pFrame->findChild<CPreviewView*>() : nullptr;
}

bool CPreviewView::OnCmdMsg(int nID, int nCode, CCmdUI* pCmdUI) {
    return DispatchCmdMsg(this, s_commandMap, nID, nCode, pCmdUI);
}

// The page number goes into m_info first because OnPrepareDC and OnPrint learn the page from
// there. It is separate from m_nCurrentPage: after a pair is painted, m_info holds the right-hand
// page.
void CPreviewView::RenderPage(CDC* pDC, int nPage) {
    pDC->SetPrinting(true);
    m_info.m_nCurPage = nPage;
    m_pView->OnPrepareDC(pDC, &m_info);
    m_pView->OnPrint(pDC, &m_info);
}

// With five pages and two sheets chosen, page 4 gives 2 and page 5 gives 1, as there is no page 6
// to put beside it.
int CPreviewView::GetPagesShown() const {
    if (m_eZoom != ZOOM_OUT || m_nPages == 1)
        return 1;
    return m_nCurrentPage + 1 <= m_info.GetMaxPage() ? 2 : 1;
}

// Callers may pass a page outside the range, as OnNextPage does on the last page. The inner max
// keeps the upper bound from falling below the lower one, which std::clamp does not allow: a range
// of 1 to 0 gives page 1.
void CPreviewView::SetCurrentPage(int nPage) {
    m_nCurrentPage =
        std::clamp(nPage, m_info.GetMinPage(), std::max(m_info.GetMinPage(), m_info.GetMaxPage()));
    UpdateBars();
    viewport()->update();
    ShowPageNumber();
    m_pFrame->OnIdleUpdateCmdUI();
}

void CPreviewView::ShowPageNumber() {
    QString strText;
    if (GetPagesShown() == 1) {
        strText = FormatUnsigned(LoadResString(AFX_IDS_PRINTPAGENUM), {unsigned(m_nCurrentPage)});
    } else {
        // The resource holds several patterns separated by line feeds; section 1, counted from
        // zero, is the one that takes two page numbers.
        const QString strPattern =
            LoadResString(AFX_IDS_PREVIEWPAGEDESC).section(QLatin1Char('\n'), 1, 1);
        strText =
            FormatUnsigned(strPattern, {unsigned(m_nCurrentPage), unsigned(m_nCurrentPage + 1)});
    }
    m_pFrame->SetMessageText(strText);
}

QSizeF CPreviewView::SheetPixels() const {
    const QSizeF sizeInches = m_layout.fullRect(QPageLayout::Inch).size();
    return sizeInches * Scale();
}

// The fit leaves a margin around and between the sheets. Two sheets of 8.5 by 11 inches in a
// viewport of 886 by 574 give (886 - 36) / 17 = 50 across and (574 - 24) / 11 = 50 down. With a
// logical inch of 96 pixels the three zooms are then 50, 73 and 96.
double CPreviewView::Scale() const {
    const QSizeF sizeInches = m_layout.fullRect(QPageLayout::Inch).size();
    if (sizeInches.isEmpty())
        return 1;
    const QSizeF sizeView = viewport()->size();
    // The chosen count, not GetPagesShown, so the sheets keep their size when the last page stands
    // alone.
    const int nSlots = m_nPages;
    const double dFitX =
        (sizeView.width() - kMargin * (nSlots + 1)) / (nSlots * sizeInches.width());
    const double dFitY = (sizeView.height() - 2 * kMargin) / sizeInches.height();
    // A viewport smaller than its margins would give a zero or negative fit; the floor keeps the
    // scale positive, and SetZoomState divides by it.
    const double dFit = std::max(0.05, std::min(dFitX, dFitY));
    const QScreen* pScreen = screen();
    // True size is the logical inch, as the sheet view shows it.
    const double dTrue = pScreen ? pScreen->logicalDotsPerInchX() : 96.0;
    switch (m_eZoom) {
    case ZOOM_OUT:
        return dFit;
    case ZOOM_MIDDLE:
        // Where the fit is already larger than true size, the max makes all three zooms equal, so
        // zooming in never shrinks the sheet.
        return (dFit + std::max(dFit, dTrue)) / 2;
    case ZOOM_IN:
        return std::max(dFit, dTrue);
    }
    return dFit;
}

// Zoomed out, the row of sheets is centred as a block: two sheets 425 wide in a viewport of 886
// start at 12 and 449. A last page shown alone keeps the left place. Zoomed in, each axis is
// handled by itself: centred if sheet and margins fit, otherwise shifted by its scroll bar.
QRectF CPreviewView::SheetRect(int nSlot) const {
    const QSizeF sizeSheet = SheetPixels();
    const QSizeF sizeView = viewport()->size();
    if (m_eZoom == ZOOM_OUT) {
        const double dTotal = m_nPages * sizeSheet.width() + (m_nPages - 1) * kMargin;
        const double x = (sizeView.width() - dTotal) / 2 + nSlot * (sizeSheet.width() + kMargin);
        const double y = (sizeView.height() - sizeSheet.height()) / 2;
        return {QPointF(x, y), sizeSheet};
    }
    const double dContentW = sizeSheet.width() + 2 * kMargin;
    const double dContentH = sizeSheet.height() + 2 * kMargin;
    const double x = dContentW < sizeView.width() ? (sizeView.width() - sizeSheet.width()) / 2
                                                  : kMargin - horizontalScrollBar()->value();
    const double y = dContentH < sizeView.height() ? (sizeView.height() - sizeSheet.height()) / 2
                                                   : kMargin - verticalScrollBar()->value();
    return {QPointF(x, y), sizeSheet};
}

// Needed whenever the zoom or the viewport size changes, since both feed Scale. A sheet 1056
// pixels high takes 1080 with its margins, so a viewport of 574 gives a range of 0 to 506.
void CPreviewView::UpdateBars() {
    if (m_eZoom == ZOOM_OUT) {
        horizontalScrollBar()->setRange(0, 0);
        verticalScrollBar()->setRange(0, 0);
        return;
    }
    const QSizeF sizeSheet = SheetPixels();
    const QSize sizeView = viewport()->size();
    const int nW = int(sizeSheet.width() + 2 * kMargin);
    const int nH = int(sizeSheet.height() + 2 * kMargin);
    horizontalScrollBar()->setRange(0, std::max(0, nW - sizeView.width()));
    horizontalScrollBar()->setPageStep(sizeView.width());
    horizontalScrollBar()->setSingleStep(std::max(1, sizeView.width() / 10));
    verticalScrollBar()->setRange(0, std::max(0, nH - sizeView.height()));
    verticalScrollBar()->setPageStep(sizeView.height());
    verticalScrollBar()->setSingleStep(std::max(1, sizeView.height() / 10));
}

// ptFocus is in viewport pixels. The old sheet position and scale must be read before m_eZoom
// changes, because SheetRect and Scale depend on it.
void CPreviewView::SetZoomState(EZoom eZoom, const QPointF& ptFocus) {
    const QRectF rcOld = SheetRect(0);
    const double dOld = Scale();
    const QPointF ptPaper = (ptFocus - rcOld.topLeft()) / dOld;
    m_eZoom = eZoom;
    // The new ranges must be in place before setValue below, which limits the value to the current
    // range.
    UpdateBars();
    if (m_eZoom != ZOOM_OUT) {
        // Keep the point of the paper under the focus where it was.
        const double dNew = Scale();
        // A point 4 inches down the paper at scale 96, with the focus at y 287, needs a scroll
        // value of 12 + 384 - 287 = 109. An axis on which the sheet fits has the range 0 and stays
        // centred.
        const QPointF ptWanted = QPointF(kMargin, kMargin) + ptPaper * dNew - ptFocus;
        horizontalScrollBar()->setValue(int(ptWanted.x()));
        verticalScrollBar()->setValue(int(ptWanted.y()));
    }
    viewport()->update();
    ShowPageNumber();
    m_pFrame->OnIdleUpdateCmdUI();
}

void CPreviewView::paintEvent(QPaintEvent* pEvent) {
    QPainter painter(viewport());
    painter.fillRect(pEvent->rect(), kWorkspace);
    const QRectF rcPaint = m_layout.paintRect(QPageLayout::Inch);
    const double dScale = Scale();
    const int nSlots = m_eZoom == ZOOM_OUT ? m_nPages : 1;
    for (int nSlot = 0; nSlot < nSlots; ++nSlot) {
        const int nPage = m_nCurrentPage + nSlot;
        // Leaves the second place empty when the first sheet holds the last page.
        if (nPage > m_info.GetMaxPage())
            break;
        const QRectF rcSheet = SheetRect(nSlot);
        painter.fillRect(rcSheet.translated(3, 3), Qt::black);
        painter.fillRect(rcSheet, Qt::white);
        // Width 0 is a cosmetic pen, one pixel wide whatever the painter's transform.
        painter.setPen(QPen(Qt::black, 0));
        painter.drawRect(rcSheet);

        // The offset, the hints and whatever the view's drawing sets on the painter must not carry
        // over to the next sheet.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        // The view's origin is the corner of the printable area, not of the paper: an unprintable
        // edge of 0.25 inch at scale 50 moves it by 12.5 pixels.
        painter.translate(rcSheet.topLeft() + rcPaint.topLeft() * dScale);
        CPainterDC dc(&painter, dScale, dScale,
                      QRectF(0, 0, rcPaint.width() * dScale, rcPaint.height() * dScale));
        RenderPage(&dc, nPage);
        painter.restore();
    }
}

void CPreviewView::resizeEvent(QResizeEvent* pEvent) {
    QAbstractScrollArea::resizeEvent(pEvent);
    UpdateBars();
}

// Left clicks go round the zooms: out, middle, in and out again. Zoomed out, a click beside the
// sheets does nothing.
void CPreviewView::mousePressEvent(QMouseEvent* pEvent) {
    if (pEvent->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(pEvent);
        return;
    }
    const QPointF pt = pEvent->position();
    if (m_eZoom == ZOOM_OUT) {
        // A click on a sheet looks closer at that page.
        for (int nSlot = 0; nSlot < GetPagesShown(); ++nSlot) {
            if (SheetRect(nSlot).contains(pt)) {
                // Only the first place is drawn once zoomed in, and SetZoomState measures from it,
                // so the point is moved to the same spot there. With sheets at 449 and 12, a click
                // at x 549 becomes 112.
                const QPointF ptOnFirst = pt - SheetRect(nSlot).topLeft() + SheetRect(0).topLeft();
                if (nSlot > 0)
                    m_nCurrentPage += nSlot;
                SetZoomState(ZOOM_MIDDLE, ptOnFirst);
                return;
            }
        }
        return;
    }
    SetZoomState(m_eZoom == ZOOM_MIDDLE ? ZOOM_IN : ZOOM_OUT, pt);
}

void CPreviewView::wheelEvent(QWheelEvent* pEvent) {
    // Ctrl and the wheel zoom about the pointer, as in other viewers.
    if (pEvent->modifiers() & Qt::ControlModifier) {
        const int nDelta = pEvent->angleDelta().y();
        if (nDelta > 0 && m_eZoom != ZOOM_IN)
            SetZoomState(m_eZoom == ZOOM_OUT ? ZOOM_MIDDLE : ZOOM_IN, pEvent->position());
        else if (nDelta < 0 && m_eZoom != ZOOM_OUT)
            SetZoomState(m_eZoom == ZOOM_IN ? ZOOM_MIDDLE : ZOOM_OUT, pEvent->position());
        pEvent->accept();
        return;
    }
    // A zoomed sheet scrolls with the wheel; zoomed out there is nothing to scroll, so the wheel
    // turns pages.
    if (m_eZoom != ZOOM_OUT) {
        QAbstractScrollArea::wheelEvent(pEvent);
        return;
    }
    const int nDelta = pEvent->angleDelta().y();
    if (nDelta < 0)
        m_pFrame->SendCommand(AFX_ID_PREVIEW_NEXT);
    else if (nDelta > 0)
        m_pFrame->SendCommand(AFX_ID_PREVIEW_PREV);
}

void CPreviewView::keyPressEvent(QKeyEvent* pEvent) {
    if (pEvent->key() == Qt::Key_Escape) {
        m_pFrame->SendCommand(AFX_ID_PREVIEW_CLOSE);
        return;
    }
    // The page keys turn pages only when zoomed out. In the closer zooms they fall through to the
    // base class, which scrolls the sheet.
    if (m_eZoom == ZOOM_OUT && pEvent->key() == Qt::Key_PageDown) {
        m_pFrame->SendCommand(AFX_ID_PREVIEW_NEXT);
        return;
    }
    if (m_eZoom == ZOOM_OUT && pEvent->key() == Qt::Key_PageUp) {
        m_pFrame->SendCommand(AFX_ID_PREVIEW_PREV);
        return;
    }
    QAbstractScrollArea::keyPressEvent(pEvent);
}

// The test at the top makes a second call do nothing, so OnEndPrinting runs once per preview.
// OnEndPrinting gets a context measured like the one OnBeginPrinting had.
void CPreviewView::OnPreviewClose() {
    if (!m_pFrame->IsInPreviewMode())
        return;
    const QRectF rcPaint = m_layout.paintRect(QPageLayout::Inch);
    CPainterDC dc(nullptr, m_dPrinterDpi, m_dPrinterDpi,
                  QRectF(0, 0, rcPaint.width() * m_dPrinterDpi, rcPaint.height() * m_dPrinterDpi));
    dc.SetPrinting(true);
    m_pView->OnEndPrinting(&dc, &m_info);
    *m_pnNumPages = m_nPages;
    m_pFrame->OnSetPreviewMode(false);
    if (m_pBar) {
        m_pFrame->removeToolBar(m_pBar);
        m_pBar->hide();
        m_pBar->deleteLater();
    }
    hide();
    // Without a parent the preview is no longer found by GetPreview, though the object still
    // exists until the event loop runs.
    setParent(nullptr);
    // Deferred because the call can come from this object's own key handler, which must still
    // return.
    deleteLater();
}

void CPreviewView::OnPreviewPrint() {
    // A local copy, so nothing is read from this object after the close has scheduled its
    // deletion. Closing first lets the preview's job end before the print command starts another.
    CFrameWnd* pFrame = m_pFrame;
    OnPreviewClose();
    pFrame->SendCommand(ID_FILE_PRINT);
}

void CPreviewView::OnNextPage() {
    SetCurrentPage(m_nCurrentPage + 1);
}

void CPreviewView::OnPrevPage() {
    SetCurrentPage(m_nCurrentPage - 1);
}

// On page 5 of 5, changing to two sheets shows pages 4 and 5. A job of one page cannot step back
// and stays where it is.
void CPreviewView::OnNumPageChange() {
    m_nPages = m_nPages == 1 ? 2 : 1;
    *m_pnNumPages = m_nPages;
    // Two pages from the last one would show it alone: step back to show a pair.
    if (m_nPages == 2 && m_nCurrentPage == m_info.GetMaxPage() &&
        m_nCurrentPage > m_info.GetMinPage())
        --m_nCurrentPage;
    SetCurrentPage(m_nCurrentPage);
}

// Relies on EZoom being declared from farthest to closest; the test keeps the cast within its
// values. The centre of the viewport is the point that stays put.
void CPreviewView::OnZoomIn() {
    if (m_eZoom != ZOOM_IN)
        SetZoomState(EZoom(m_eZoom + 1),
                     QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
}

void CPreviewView::OnZoomOut() {
    if (m_eZoom != ZOOM_OUT)
        SetZoomState(EZoom(m_eZoom - 1),
                     QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
}

void CPreviewView::OnUpdateNextPage(CCmdUI* pCmdUI) {
    // Compares the last page on show with the last of the job. Of five pages, 3 and 4 give 4 < 5
    // and allow a step to 4 and 5, where it ends; a step is one page even with two sheets.
    pCmdUI->Enable(m_nCurrentPage + GetPagesShown() - 1 < m_info.GetMaxPage());
}

void CPreviewView::OnUpdatePrevPage(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_nCurrentPage > m_info.GetMinPage());
}

void CPreviewView::OnUpdateNumPageChange(CCmdUI* pCmdUI) {
    // The second test keeps the command usable when two sheets were carried over into a job of one
    // page, so the user can go back to one.
    pCmdUI->Enable(m_eZoom == ZOOM_OUT && (m_info.GetMaxPage() > 1 || m_nPages > 1));
    // The text names the layout the command would change to, not the present one.
    pCmdUI->SetText(LoadResString(m_nPages == 1 ? AFX_IDS_TWOPAGE : AFX_IDS_ONEPAGE));
}

void CPreviewView::OnUpdateZoomIn(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_eZoom != ZOOM_IN);
}

void CPreviewView::OnUpdateZoomOut(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_eZoom != ZOOM_OUT);
}
