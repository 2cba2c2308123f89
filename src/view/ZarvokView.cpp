/*
 * Shows a sheet of cards in a scrolling window and runs the commands on it: editing with mouse and
 * keys, clipboard, undo, merge lists and printing. Painting and page counts go through m_sheet,
 * picking and dragging through m_editor; callbacks set in the constructor let the sheet draw an
 * unfinished drag and the editor measure the texts on show. The sheet holds a merge list only by
 * pointer, so it must let go when the owning m_pMerge or m_pScreenMerge changes. Printing runs as
 * one or more jobs from PrintSides, which talks to OnPreparePrinting through member flags, so
 * those must be set before each job and cleared after the last.
 */
#include "view/ZarvokView.h"

#include "gdi/DrawingExport.h"
#include "platform/Dialog.h"
#include "platform/Document.h"
#include "platform/FrameWnd.h"
#include "platform/FrameworkIds.h"
#include "platform/MenuBuilder.h"
#include "platform/MessageBox.h"
#include "platform/PreviewView.h"
#include "platform/WinApp.h"
#include "res/Resource.h"
#include "res/ResourceIds.h"
#include "settings/DesignReader.h"
#include "settings/EditHistory.h"
#include "settings/LengthUnit.h"
#include "settings/ProfileKeys.h"
#include "settings/ProfileStore.h"
#include "view/CardEditHooks.h"
#include "view/EditStepName.h"
#include "view/EditorHooks.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QPrinter>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>

// Each row gives a command, its handler and the handler that updates its state. Rows without an
// update handler rely on the checks inside the command itself, such as OnInputQr testing its hook.
// The page indicator has only text to update and runs nothing.
const CCmdEntry<CZarvokView> CZarvokView::s_commandMap[] = {
    {ID_INPUT_ITEMS, &CZarvokView::OnInputItems, &CZarvokView::OnUpdateInputItems},
    {ID_OPTIONS, &CZarvokView::OnOptions, nullptr},
    {ID_INPUT_SPECIAL, &CZarvokView::OnSpecial, nullptr},
    {ID_INPUT_QR, &CZarvokView::OnInputQr, nullptr},
    {ID_INPUT_MULTIPLE, &CZarvokView::OnInputMerge, &CZarvokView::OnUpdateInputMerge},
    {ID_INPUT_MERGE_OFF, &CZarvokView::OnInputMergeOff, &CZarvokView::OnUpdateInputMergeOff},
    {ID_FILE_PRINT, &CZarvokView::OnFilePrintSides, &CZarvokView::OnUpdateFilePrint},
    {ID_FILE_PRINT_PREVIEW, &CZarvokView::OnFilePrintPreviewSides, nullptr},
    {ID_VIEW_PREV_PAGE, &CZarvokView::OnViewPrevPage, &CZarvokView::OnUpdateViewPrevPage},
    {ID_VIEW_NEXT_PAGE, &CZarvokView::OnViewNextPage, &CZarvokView::OnUpdateViewNextPage},
    {ID_INDICATOR_PAGE, nullptr, &CZarvokView::OnUpdateIndicatorPage},
    {ID_EDIT_COPY, &CZarvokView::OnEditCopy, &CZarvokView::OnUpdateEditCopy},
    {ID_EDIT_PASTE, &CZarvokView::OnEditPaste, &CZarvokView::OnUpdateEditPaste},
    {ID_EDIT_UNDO, &CZarvokView::OnEditUndo, &CZarvokView::OnUpdateEditUndo},
    {ID_EDIT_REDO, &CZarvokView::OnEditRedo, &CZarvokView::OnUpdateEditRedo},
};

CZarvokView::CZarvokView(QWidget* pParent) : CScrollView(pParent) {
    // A drag shows on every card before it is written.
    m_sheet.SetDesignSource([this] {
        // Only this local copy takes the drag. The profile keeps the old place until
        // OnEditButtonUp ends the drag, so a cancelled drag needs nothing undone there.
        CCardDesign design = ReadAppDesign();
        m_editor.ApplyDrag(&design);
        return design;
    });
    // The items' boxes are those of the texts the window shows.
    m_editor.SetSheetSource(
        [this](std::int64_t nPosition, const CItemDesign& item) {
            return m_sheet.ScreenCardText(nPosition, item);
        },
        [this] { return std::int64_t(m_sheet.ScreenSerialBase()); });
    // A screen reader names the window by this; the sheet itself is a picture.
    setAccessibleName(LoadResString(IDS_VIEW_NAME));
    // Asked once a change, not at each update of the commands: a foreign clipboard answers
    // through the X server.
    if (QClipboard* pClipboard = QGuiApplication::clipboard()) {
        connect(pClipboard, &QClipboard::dataChanged, this, &CZarvokView::OnClipboardChanged);
        // The signal tells only of later changes, so what the clipboard holds at the start is
        // asked for here.
        OnClipboardChanged();
    }
}

void CZarvokView::SetItemDialogOpen(bool bOpen) {
    // The cards move: what was picked is no longer where it was.
    if (bOpen != m_sheet.IsSingleCard())
        ClearEditSelection();
    // Set after the comparison above, which needs the old state to tell whether the cards are
    // about to move.
    m_sheet.SetSingleCard(bOpen);
}

void CZarvokView::OnInitialUpdate() {
    // A unit of MM_LOENGLISH is a hundredth of an inch, so the scrolled area is 7.6 by 11.95
    // inches.
    m_sizeTotal = CSize{760, 1195};
    m_sheet.ReadDesign();
    SetScrollSizes(MM_LOENGLISH, m_sizeTotal);
}

void CZarvokView::TakeScreenMerge(bool bPrinting) {
    // A job draws its own list; the window the job of the one chosen for the title.
    const bool bScreen = !bPrinting && IsMergeOnScreen();
    // A job's list wins even for the window, so both show the same cards while a merge preview is
    // open. A print without a job's list gets null and draws the title's own cards.
    const CMergeList* pList = m_pMerge ? m_pMerge.get() : bScreen ? m_pScreenMerge.get() : nullptr;
    // Compared by address, so a repaint with the same list does not hand it over again. Code that
    // frees a list must therefore set the sheet's pointer to null itself, as EndMerge does.
    if (m_sheet.GetMerge() != pList)
        m_sheet.SetMerge(pList);
}

void CZarvokView::OnDraw(CDC* pDC) {
    // The list must be in place before the sheet draws, since window and printer take turns on the
    // same m_sheet and may need different ones.
    TakeScreenMerge(pDC->IsPrinting());
    if (!pDC->IsPrinting()) {
        if (CFrameWnd* pFrame = GetParentFrame())
            pFrame->SetIdleMessage(IsMergeOnScreen() ? LoadResString(IDS_MERGE_ON_SCREEN)
                                                     : QString());
    }
    m_sheet.OnDraw(pDC);
    // Paper gets the sheet alone; the selection, the message about pictures and the page indicator
    // belong to the window.
    if (pDC->IsPrinting())
        return;
    // The last argument is the width of one screen pixel in logical units, about 1.04 at 96 dpi.
    m_editor.Draw(pDC, GetDesign(), IsItemDialogOpen(), 100.0 / ScreenDpiX());
    TellPictureProblems();
    // A dialog may have made the job shorter, or another title or list current: the pages and
    // the status bar follow after the paint.
    if (GetScreenPage() != m_nShownPage || GetScreenPageCount() != m_nShownPageCount) {
        // Stored now rather than in the timer, so that another paint before it fires does not
        // queue a second update.
        m_nShownPage = GetScreenPage();
        m_nShownPageCount = GetScreenPageCount();
        QTimer::singleShot(0, this, [this] {
            if (CFrameWnd* pFrame = GetParentFrame())
                pFrame->UpdateCmdUI();
        });
    }
}

// Pages count from 1. The page count must be at least 1, because std::clamp requires a lower bound
// no greater than the upper one.
void CZarvokView::SetScreenPage(int nPage) {
    m_sheet.SetScreenPage(std::clamp(nPage, 1, GetScreenPageCount()));
    UpdateAllViews();
}

void CZarvokView::OnViewPrevPage() {
    if (GetScreenPage() <= 1)
        return;
    // A negative edge means a key ran past the top of the page. The earlier page then opens at its
    // bottom, so that reading goes on where it left off; a turn by menu or button leaves the
    // scroll position alone.
    const bool bFromKey = TakePageKeyEdge() < 0;
    SetScreenPage(GetScreenPage() - 1);
    if (bFromKey)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void CZarvokView::OnViewNextPage() {
    if (GetScreenPage() >= GetScreenPageCount())
        return;
    // The mirror of OnViewPrevPage: a key that ran past the bottom opens the next page at its top.
    const bool bFromKey = TakePageKeyEdge() > 0;
    SetScreenPage(GetScreenPage() + 1);
    if (bFromKey)
        verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void CZarvokView::OnUpdateViewPrevPage(CCmdUI* pCmdUI) {
    pCmdUI->Enable(GetScreenPage() > 1);
}

void CZarvokView::OnUpdateViewNextPage(CCmdUI* pCmdUI) {
    pCmdUI->Enable(GetScreenPage() < GetScreenPageCount());
}

void CZarvokView::OnUpdateIndicatorPage(CCmdUI* pCmdUI) {
    pCmdUI->Enable(true);
    pCmdUI->SetText(
        LoadResString(ID_INDICATOR_PAGE)
            .arg(QString::number(GetScreenPage()), QString::number(GetScreenPageCount())));
}

// Gives the position of the card under the mouse, or -1 when the pointer is outside the viewport.
// OnEditCopy takes a negative result as no card.
std::int64_t CZarvokView::CardUnderPointer() const {
    const QPoint pt = viewport()->mapFromGlobal(QCursor::pos());
    if (!viewport()->rect().contains(pt))
        return -1;
    // The sheet's point under the pixel's centre, as the paint placed the sheet.
    const QPointF ptLogical =
        LogicalPoint(CPoint{pt.x(), pt.y()}) + QPointF(50.0 / ScreenDpiX(), -50.0 / ScreenDpiY());
    // Logical y falls as the pointer goes down, so rounding up there matches rounding down in x:
    // both go towards the top left. A point at (12.5, -7.5) becomes (12, -7).
    return m_sheet.CardAt(CPoint{int(std::floor(ptLogical.x())), int(std::ceil(ptLogical.y()))});
}

// Draws one card as PNG and SVG. On failure it returns null and puts a text for the user in
// pError, which must not be null.
std::unique_ptr<QMimeData> CZarvokView::MakeCardData(std::int64_t nPosition, QString* pError) {
    // The copy shows what the window shows, including a merge list on screen, so the list is
    // chosen as for a paint.
    TakeScreenMerge(false);
    m_sheet.ReadDesign();
    const CCardLayout& layout = GetDesign().layout;
    // The layout counts in hundredths of an inch: a width of 350 gives 3.5 inches.
    const QSizeF sizeInches(layout.nWidth / 100.0, layout.nHeight / 100.0);
    const QSize sizePixels = CDrawingExport::Pixels(sizeInches, kCopyDpi);
    const int nPage = GetScreenPage();
    // Runs once for each format, so both hold the same card. It captures locals by reference and
    // must not be kept beyond this call.
    auto draw = [&](CDC* pDC) { m_sheet.DrawCardAlone(pDC, nPage, nPosition); };
    // A card as large as a poster is no picture for a mail: about 16 x 16 inches at most.
    constexpr qint64 kMaxPixels = qint64(10000) * 10000;
    // Stays null for an empty size or one over the limit, so a single test below covers those and
    // a failed drawing. The pixel count is multiplied in 64 bits, since two int sides could
    // overflow.
    QImage image;
    if (layout.nWidth > 0 && layout.nHeight > 0 &&
        qint64(sizePixels.width()) * sizePixels.height() <= kMaxPixels)
        image = CDrawingExport::ToImage(sizeInches, kCopyDpi, draw);
    if (image.isNull()) {
        *pError =
            LoadResString(IDS_COPY_TOO_LARGE)
                .arg(QString::number(sizePixels.width()), QString::number(sizePixels.height()));
        return nullptr;
    }
    const QByteArray png = CDrawingExport::ToPng(image);
    const QByteArray svg =
        CDrawingExport::ToSvg(sizeInches, kCopyDpi, GetDesign().title.strName, draw);
    // Both formats or neither: a program that prefers one must not find only the other.
    if (png.isEmpty() || svg.isEmpty()) {
        *pError = LoadResString(IDS_COPY_FAILED);
        return nullptr;
    }
    auto pData = std::make_unique<QMimeData>();
    pData->setData(QStringLiteral("image/png"), png);
    pData->setData(QStringLiteral("image/svg+xml"), svg);
    return pData;
}

void CZarvokView::OnEditCopy() {
    const std::int64_t nUnder = CardUnderPointer();
    // With no card under the pointer, as when the command comes from the menu bar, the first card
    // is copied. Positions count from 0, the message from 1.
    const std::int64_t nPosition = nUnder >= 0 ? nUnder : 0;
    QString strError;
    std::unique_ptr<QMimeData> pData = MakeCardData(nPosition, &strError);
    if (!pData) {
        CMessageBox::Show(this, strError, CMessageBox::Beep);
        return;
    }
    // Computed from the same size and resolution as in MakeCardData, so the message gives the
    // pixels of the picture just made.
    const QSize sizePixels = CDrawingExport::Pixels(
        QSizeF(GetDesign().layout.nWidth / 100.0, GetDesign().layout.nHeight / 100.0), kCopyDpi);
    // The clipboard takes ownership of the data, hence the release. Its change signal then reaches
    // OnClipboardChanged, which enables pasting.
    QGuiApplication::clipboard()->setMimeData(pData.release());
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->SetMessageText(LoadResString(IDS_COPY_DONE)
                                   .arg(QString::number(nPosition + 1),
                                        QString::number(sizePixels.width()),
                                        QString::number(sizePixels.height())));
}

void CZarvokView::OnUpdateEditCopy(CCmdUI* pCmdUI) {
    // A sheet without rows has no card.
    pCmdUI->Enable(GetDesign().layout.nLines > 0);
}

namespace {

// The picture types a file may hold, as the clipboard names them.
const char* const kPictureTypes[] = {"image/png", "image/jpeg", "image/svg+xml"};

} // namespace

// Returns the bytes of the picture on the clipboard, or an empty array when there is none. Types
// are tried in the order of kPictureTypes, so a card copied by OnEditCopy comes back as its PNG.
QByteArray CZarvokView::ClipboardPicture() {
    const QMimeData* pData = QGuiApplication::clipboard()->mimeData();
    if (!pData)
        return {};
    // A file's own bytes where the clipboard has them; another image as PNG.
    for (const char* pszType : kPictureTypes) {
        const QString strType = QLatin1String(pszType);
        if (pData->hasFormat(strType)) {
            // A type may be offered and still deliver nothing; the next one is then tried.
            const QByteArray bytes = pData->data(strType);
            if (!bytes.isEmpty())
                return bytes;
        }
    }
    if (pData->hasImage())
        return CDrawingExport::ToPng(qvariant_cast<QImage>(pData->imageData()));
    return {};
}

// Asks only which types are offered and fetches no picture. The answer is kept in
// m_bClipboardPicture for OnUpdateEditPaste; it must cover the same types as ClipboardPicture.
void CZarvokView::OnClipboardChanged() {
    const QMimeData* pData = QGuiApplication::clipboard()->mimeData();
    m_bClipboardPicture = pData && pData->hasImage();
    for (const char* pszType : kPictureTypes)
        m_bClipboardPicture = m_bClipboardPicture || (pData && pData->hasFormat(pszType));
    if (CFrameWnd* pFrame = GetParentFrame())
        pFrame->UpdateCmdUI();
}

void CZarvokView::OnEditPaste() {
    const CEditorHooks& hooks = GetEditorHooks();
    if (!hooks.fnRunPicturePaste)
        return;
    // The command being enabled only means that a picture was offered, so the bytes are fetched
    // and tested again here.
    const QByteArray bytes = ClipboardPicture();
    if (bytes.isEmpty())
        return;
    if (hooks.fnRunPicturePaste(this, bytes) == IDOK)
        UpdateAllViews();
}

void CZarvokView::OnUpdateEditPaste(CCmdUI* pCmdUI) {
    pCmdUI->Enable(m_bClipboardPicture);
}

void CZarvokView::TellPictureProblems() {
    QStringList lines;
    const QMap<QString, QString>& problems = m_sheet.GetPictureProblems();
    for (auto it = problems.cbegin(); it != problems.cend(); ++it) {
        if (m_toldPictures.contains(it.key()))
            continue;
        // Remembered before the box is shown, so that paints in the meantime and later do not
        // report the same picture again.
        m_toldPictures.insert(it.key());
        lines << it.key() + QStringLiteral(": ") + it.value();
    }
    if (lines.isEmpty())
        return;
    // After the paint: a box shown inside it would paint the window again underneath.
    const QString strText = LoadResString(IDS_PICTURE_SHOWN_WITHOUT).arg(lines.join(u'\n'));
    // The text is captured by value because this function has returned by the time the timer
    // fires. With the view as context, the call is dropped if the view is destroyed first.
    QTimer::singleShot(0, this,
                       [this, strText] { CMessageBox::Show(this, strText, CMessageBox::NoBeep); });
}

// Keeps its own copy, so the caller may discard the list. A null or empty list ends the showing.
void CZarvokView::ShowMergeOnScreen(const CMergeList* pList) {
    // Another job: its pages from the first.
    m_sheet.SetScreenPage(1);
    if (pList && pList->GetCardCount() > 0)
        m_pScreenMerge = std::make_unique<CMergeList>(*pList);
    else
        m_pScreenMerge.reset();
    // The sheet may still point at the list just freed; the next paint hands it the new one. While
    // a job's list is active the sheet is left alone, since that list stays valid.
    if (!m_pMerge)
        m_sheet.SetMerge(nullptr);
    UpdateAllViews();
}

// The list is kept while another title is current or the item dialog is open, and shows again once
// both conditions are over.
bool CZarvokView::IsMergeOnScreen() const {
    return m_pScreenMerge && !IsItemDialogOpen() && m_mergeChoice.strTitle == CurrentTitle();
}

void CZarvokView::OnInputMergeOff() {
    if (!IsMergeOnScreen())
        return;
    m_mergeChoice = CMergeChoice();
    // IsMergeOnScreen has just confirmed that the choice belongs to the current title, so the file
    // name is cleared under the right one.
    GetAppProfile().WriteProfileString(CurrentTitle(), ProfileKeys::kMergeFile, QString());
    ShowMergeOnScreen(nullptr);
}

void CZarvokView::OnUpdateInputMergeOff(CCmdUI* pCmdUI) {
    pCmdUI->Enable(IsMergeOnScreen());
}

bool CZarvokView::OnCmdMsg(int nID, int nCode, CCmdUI* pCmdUI) {
    return DispatchCmdMsg(this, s_commandMap, nID, nCode, pCmdUI);
}

void CZarvokView::OnInputItems() {
    if (IsItemDialogOpen())
        return;
    // The dialog's layer installs the hook; without it the command does nothing.
    const CEditorHooks& hooks = GetEditorHooks();
    if (!hooks.fnCreateItemInput)
        return;
    // Set before the hook runs, so the sheet already shows its single card when the dialog is
    // created. After a success it stays set: closing the dialog has to call
    // SetItemDialogOpen(false).
    SetItemDialogOpen(true);
    // A window that could not be created must not leave 入力 and printing disabled for good.
    if (!hooks.fnCreateItemInput(this))
        SetItemDialogOpen(false);
    UpdateAllViews();
}

void CZarvokView::OnOptions() {
    const CEditorHooks& hooks = GetEditorHooks();
    if (!hooks.fnRunOptions || hooks.fnRunOptions(this) != IDOK)
        return;
    // The dialog may have chosen another title.
    m_sheet.ReadDesign();
    UpdateAllViews();
}

void CZarvokView::OnSpecial() {
    const CEditorHooks& hooks = GetEditorHooks();
    if (!hooks.fnRunSpecial)
        return;
    // The views are redrawn whatever the dialog returned, unlike after the options, where only
    // IDOK counts.
    hooks.fnRunSpecial(this);
    UpdateAllViews();
}

// Reached from the menu and also from a double click on the code, see OnEditDoubleClick.
void CZarvokView::OnInputQr() {
    const CEditorHooks& hooks = GetEditorHooks();
    if (!hooks.fnRunQrCode)
        return;
    if (hooks.fnRunQrCode(this) == IDOK)
        UpdateAllViews();
}

void CZarvokView::OnInputMerge() {
    const CEditorHooks& hooks = GetEditorHooks();
    if (IsItemDialogOpen() || !hooks.fnRunMerge)
        return;
    hooks.fnRunMerge(this);
    UpdateAllViews();
}

void CZarvokView::OnUpdateInputMerge(CCmdUI* pCmdUI) {
    pCmdUI->Enable(!IsItemDialogOpen());
}

// Prints or previews a copy of the list. True means that printing began or the preview opened;
// false also answers a second call while an earlier list is still in use.
bool CZarvokView::PrintMerge(const CMergeList& list, bool bPreview) {
    CFrameWnd* pFrame = GetParentFrame();
    if (m_pMerge || (bPreview && (!pFrame || pFrame->IsInPreviewMode())))
        return false;
    m_pMerge = std::make_unique<CMergeList>(list);
    m_sheet.SetMerge(m_pMerge.get());
    // The print command returns nothing, so OnBeginPrinting sets this flag. It stays false when
    // the user cancels in a dialog before the job begins.
    m_bMergeStarted = false;
    if (!bPreview) {
        OnFilePrintSides();
        EndMerge();
        return m_bMergeStarted;
    }
    // Unlike printing, the preview is still open when this returns, so m_pMerge has to live until
    // the preview is destroyed.
    OnFilePrintPreviewSides();
    CPreviewView* pPreview = CPreviewView::GetPreview(pFrame);
    if (!pPreview) {
        // Without a preview no signal would ever free the list, and a leftover m_pMerge would make
        // each later call return false.
        EndMerge();
        return false;
    }
    // Deleted later than the preview's own print job, which still prints the list.
    connect(pPreview, &QObject::destroyed, this, [this] { EndMerge(); });
    return true;
}

void CZarvokView::EndMerge() {
    // The sheet lets go first, so it never points at a freed list. A list on screen returns with
    // the next paint through TakeScreenMerge.
    m_sheet.SetMerge(nullptr);
    m_pMerge.reset();
    UpdateAllViews();
}

void CZarvokView::OnUpdateInputItems(CCmdUI* pCmdUI) {
    pCmdUI->Enable(!IsItemDialogOpen());
}

void CZarvokView::OnUpdateFilePrint(CCmdUI* pCmdUI) {
    pCmdUI->Enable(!IsItemDialogOpen());
}

void CZarvokView::OnEditUndo() {
    RunHistory(true);
}

void CZarvokView::OnEditRedo() {
    RunHistory(false);
}

void CZarvokView::RunHistory(bool bUndo) {
    CEditHistory& history = GetEditHistory();
    if (bUndo ? !history.CanUndo() : !history.CanRedo())
        return;
    // Taken before the step runs, because afterwards the history's next step is a different one
    // and the message would name the wrong change.
    const QString strName = EditStepName(bUndo ? history.GetUndoStep() : history.GetRedoStep());
    QString strWhere;
    const CEditHistory::EResult eResult = bUndo ? history.Undo(&strWhere) : history.Redo(&strWhere);
    if (eResult == CEditHistory::Refused)
        CMessageBox::Show(
            this, LoadResString(bUndo ? IDS_UNDO_REFUSED : IDS_REDO_REFUSED).arg(strWhere, strName),
            CMessageBox::Beep);
    // The step may have chosen another title.
    m_sheet.ReadDesign();
    UpdateAllViews();
}

void CZarvokView::OnUpdateEditUndo(CCmdUI* pCmdUI) {
    const CEditHistory& history = GetEditHistory();
    // The step is asked for its name only when there is one; otherwise the prompt is empty.
    pCmdUI->Enable(history.CanUndo());
    pCmdUI->SetPrompt(history.CanUndo()
                          ? LoadResString(IDS_UNDO_PROMPT).arg(EditStepName(history.GetUndoStep()))
                          : QString());
}

void CZarvokView::OnUpdateEditRedo(CCmdUI* pCmdUI) {
    const CEditHistory& history = GetEditHistory();
    pCmdUI->Enable(history.CanRedo());
    pCmdUI->SetPrompt(history.CanRedo()
                          ? LoadResString(IDS_REDO_PROMPT).arg(EditStepName(history.GetRedoStep()))
                          : QString());
}

void CZarvokView::OnRButtonDown(unsigned nFlags, const CPoint& point) {
    CFrameWnd* pFrame = GetParentFrame();
    QString strError;
    // On the frame's actions: the items are those of the menu bar and the toolbar.
    std::vector<std::unique_ptr<QMenu>> menus;
    if (pFrame)
        menus = CMenuBuilder::LoadPopups(IDR_VIEW_POPUP, &strError, pFrame->GetCommandActions());
    // The menus are loaded only when there is a frame, so pFrame is not null in this branch.
    if (!menus.empty()) {
        // The frame owns the menu, so the choice arrives as an ordinary command.
        const QPoint ptScreen = viewport()->mapToGlobal(QPoint(point.x, point.y));
        pFrame->TrackPopupMenu(menus.front().get(), ptScreen);
    }
    CScrollView::OnRButtonDown(nFlags, point);
}

// Editing gets each left-button event first, and the scroll view only what editing did not use.
// The release, double click and move handlers follow the same rule.
void CZarvokView::OnLButtonDown(unsigned nFlags, const CPoint& point) {
    if (!OnEditButtonDown(point))
        CScrollView::OnLButtonDown(nFlags, point);
}

void CZarvokView::OnLButtonUp(unsigned nFlags, const CPoint& point) {
    if (!OnEditButtonUp())
        CScrollView::OnLButtonUp(nFlags, point);
}

void CZarvokView::OnLButtonDblClk(unsigned nFlags, const CPoint& point) {
    if (!OnEditDoubleClick(point))
        CScrollView::OnLButtonDblClk(nFlags, point);
}

void CZarvokView::OnMouseMove(unsigned nFlags, const CPoint& point) {
    // Moves count for a drag only while the left button is held.
    if (!((nFlags & MK_LBUTTON) && OnEditMouseMove(point)))
        CScrollView::OnMouseMove(nFlags, point);
}

void CZarvokView::keyPressEvent(QKeyEvent* pEvent) {
    // Ctrl and Alt combinations bypass editing, while Shift is passed on to it: Shift+Left can
    // nudge, Ctrl+Left goes to the scroll view.
    const bool bPlain = !(pEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (bPlain && OnEditKey(pEvent->key(), pEvent->modifiers() & Qt::ShiftModifier)) {
        pEvent->accept();
        return;
    }
    CScrollView::keyPressEvent(pEvent);
}

int CZarvokView::GetItemTextWidth(const QString& strItem) {
    return GetItemTextWidth(GetDesign().title.strName, strItem);
}

// Returns the measured width, 0 for an item without text, or -1 when no attempt gave a width. The
// item is read from the profile, so the title need not be the one on show.
int CZarvokView::GetItemTextWidth(const QString& strTitle, const QString& strItem) {
    const CItemDesign item = CDesignReader(GetAppProfile()).ReadItem(strTitle, strItem);
    if (item.strText.isEmpty())
        return 0;
    int nWidth = 0;
    // A missing device context or a zero width is tried again, up to ten times; the first width
    // other than zero ends the loop.
    for (int nAttempt = 0; nAttempt < 10 && nWidth == 0; ++nAttempt) {
        std::unique_ptr<CDC> pDC = GetDC();
        if (!pDC)
            continue;
        nWidth = CCardSheet::MeasureItemText(pDC.get(), item);
        ReleaseDC(std::move(pDC));
    }
    return nWidth != 0 ? nWidth : -1;
}

// Runs at the start of each print job and preview; returning false stops it. It also links the
// halves of a manual job: the first stores the page range, the second takes it over.
bool CZarvokView::OnPreparePrinting(CPrintInfo* pInfo) {
    // A job of the title's own cards, not of the person the window shows.
    if (!m_pMerge && m_sheet.GetMerge())
        m_sheet.SetMerge(nullptr);
    // The printer and the pages are already chosen, so the print dialog is skipped.
    if (m_bSecondHalf)
        pInfo->m_bDirect = true;
    // Counts anew for each job; AskForBacks quotes the number after the fronts are out.
    m_nPagesPrinted = 0;
    if (!m_sheet.OnPreparePrinting(pInfo))
        return false;
    if (pInfo->m_bPreview)
        return true;
    if (m_bSecondHalf) {
        // The pages of a refused two-sided job alternate front and back, when it counted
        // each face: the halves print its sheets.
        if (m_nRefusedMaxPage > pInfo->GetMaxPage()) {
            // Page n of the refused job lies on sheet (n + 1) / 2. With pages 3 to 6 chosen out of
            // 6, the halves print sheets 2 to 3.
            m_nHalfFrom = (m_nHalfFrom + 1) / 2;
            m_nHalfTo = (m_nHalfTo + 1) / 2;
        }
        // Cleared so that the backs' job, which also comes through here, does not halve the range
        // a second time.
        m_nRefusedMaxPage = 0;
        // Kept within the pages this job really has.
        pInfo->SetPageRange(std::max(m_nHalfFrom, pInfo->GetMinPage()),
                            std::min(m_nHalfTo, pInfo->GetMaxPage()));
        return true;
    }
    // Kept for a second half, which shows no dialog to ask for the range.
    m_nHalfFrom = pInfo->GetFromPage();
    m_nHalfTo = pInfo->GetToPage();
    // Asked once the print dialog has chosen the queue.
    if (m_sheet.GetPrintSides().eSides == ESides::Duplex && !CanPrintTwoSided()) {
        const QString strQueue = AfxGetApp()->GetPrinter()->printerName();
        // The two-sided job ends here with either answer. PrintSides reads this flag afterwards
        // and, on yes, prints fronts and backs as two jobs.
        m_bManualInstead =
            AfxGetApp()->DoQuestionBox(LoadResString(IDS_SIDES_NO_DUPLEX).arg(strQueue)) == IDYES;
        m_nRefusedMaxPage = pInfo->GetMaxPage();
        return false;
    }
    return true;
}

QString CZarvokView::GetPrintAreaProblem(const QSizeF& sizeSurfaceInches, const CPrintInfo* pInfo) {
    return m_sheet.GetPrintAreaProblem(sizeSurfaceInches, pInfo);
}

void CZarvokView::OnBeginPrinting(CDC*, CPrintInfo*) {
    // Tells PrintMerge that the job got past its dialogs.
    if (m_pMerge)
        m_bMergeStarted = true;
}

void CZarvokView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
    m_sheet.OnPrint(pDC, pInfo);
    ++m_nPagesPrinted;
}

// Looks at the design the sheet holds, so callers read it afresh first.
bool CZarvokView::HasBack() const {
    const CCardDesign& design = m_sheet.GetDesign();
    return design.back.has_value() || design.back2.has_value();
}

bool CZarvokView::CanPrintTwoSided() const {
    CWinApp* pApp = AfxGetApp();
    // Without an application object the answer is yes, which keeps OnPreparePrinting from asking
    // it for the printer's name.
    return !pApp || pApp->CanPrintTwoSided();
}

// Asks before printing a back whose size differs from its front. True means go on, either because
// the sizes agree or because the user accepted.
bool CZarvokView::ConfirmBackSizes() {
    const CCardDesign& design = m_sheet.GetDesign();
    const struct {
        const CTitleDesign& front;
        const std::optional<CTitleDesign>& back;
    } kPairs[] = {{design.title, design.back}, {design.title2, design.back2}};
    for (const auto& pair : kPairs) {
        if (!pair.back ||
            (pair.back->nWidth == pair.front.nWidth && pair.back->nHeight == pair.front.nHeight))
            continue;
        const QString strPrompt =
            LoadResString(IDS_SIDES_SIZE_DIFFERS)
                .arg(pair.back->strName, QString::number(pair.back->nWidth),
                     QString::number(pair.back->nHeight), pair.front.strName,
                     QString::number(pair.front.nWidth), QString::number(pair.front.nHeight));
        // The first pair that differs decides; one answer covers both titles.
        return AfxGetApp()->DoQuestionBox(strPrompt) == IDYES;
    }
    return true;
}

void CZarvokView::TellBackProblems() {
    // The options dialog refuses such a back; one written by hand gives its cards none.
    for (const CBackProblem& problem : ReadAppBackProblems()) {
        const int nIDS =
            problem.eKind == CBackProblem::Itself ? IDS_SIDES_BACK_ITSELF : IDS_SIDES_BACK_MISSING;
        // Both names go into one arg call, so a title that contains "%2" is not itself filled in.
        AfxGetApp()->DoMessageBox(LoadResString(nIDS).arg(problem.strTitle, problem.strBack));
    }
}

void CZarvokView::OnFilePrintSides() {
    if (IsItemDialogOpen() || !AfxGetApp())
        return;
    TellBackProblems();
    m_sheet.ReadDesign();
    // The default stands for fronts only, which is also the job for a title without a back.
    CPrintSides sides;
    const CEditorHooks& hooks = GetEditorHooks();
    if (HasBack() && hooks.fnChoosePrintSides) {
        if (hooks.fnChoosePrintSides(this, &sides) != IDOK)
            return;
        // A job of fronts alone prints no back, so the sizes do not matter.
        if (sides.eSides != ESides::Front && !ConfirmBackSizes())
            return;
    }
    PrintSides(sides);
}

void CZarvokView::OnFilePrintPreviewSides() {
    m_sheet.ReadDesign();
    CPrintSides sides;
    const CEditorHooks& hooks = GetEditorHooks();
    // While the item dialog is open the question is skipped and the preview shows the fronts.
    if (HasBack() && hooks.fnChoosePrintSides && !IsItemDialogOpen()) {
        if (hooks.fnChoosePrintSides(this, &sides) != IDOK)
            return;
        // A manual job's two halves show as the sheets they make: each front, then its back.
        if (sides.eSides == ESides::Manual)
            sides.eSides = ESides::Duplex;
    }
    m_sheet.SetPrintSides(sides);
    OnFilePrintPreview();
    // The preview keeps the sides until it closes; the window and the next job do not.
    if (CPreviewView* pPreview = CPreviewView::GetPreview(GetParentFrame()))
        connect(pPreview, &QObject::destroyed, this, [this] { m_sheet.SetPrintSides({}); });
    else
        m_sheet.SetPrintSides({});
}

// Needs the application object, which OnFilePrintSides has tested. The result tells PrintSides
// whether the fronts were printed and the backs may follow.
bool CZarvokView::PrintOneJob() {
    CWinApp* pApp = AfxGetApp();
    return pApp->PrintView(this, window(), GetDocument() ? GetDocument()->GetTitle() : QString());
}

// Runs up to three jobs. Fronts only or a working two-sided printer takes one; a manual job prints
// fronts, then backs; a refused two-sided job that the user turns into a manual one adds the
// refused attempt before these two.
void CZarvokView::PrintSides(const CPrintSides& chosen) {
    CPrintSides sides = chosen;
    m_bManualInstead = false;
    m_bSecondHalf = false;
    // A manual job starts with the fronts: today's job.
    m_sheet.SetPrintSides(sides.eSides == ESides::Manual ? CPrintSides{} : sides);
    // OnPreparePrinting runs inside this call and may set m_bManualInstead.
    bool bPrinted = PrintOneJob();
    if (m_bManualInstead) {
        // The queue and the pages were chosen: the fronts go there without asking again.
        m_bManualInstead = false;
        sides.eSides = ESides::Manual;
        m_sheet.SetPrintSides({});
        // Here the flag serves the fronts too: it means that the dialog is skipped and the stored
        // page range used.
        m_bSecondHalf = true;
        bPrinted = PrintOneJob();
    }
    QPrinter* pPrinter = AfxGetApp()->GetPrinter();
    // Read after the fronts' job, whose dialog may have changed the file, and before AskForBacks
    // points the printer at another one.
    const QString strFile = pPrinter->outputFileName();
    if (sides.eSides == ESides::Manual && bPrinted && AskForBacks(sides)) {
        // With the manual sides set the sheet now prints the backs; the fronts ran with the
        // default sides.
        m_sheet.SetPrintSides(sides);
        m_bSecondHalf = true;
        PrintOneJob();
        // The print dialog offers the fronts' file again.
        pPrinter->setOutputFileName(strFile);
    }
    // Otherwise the next job would skip its dialog, and the sides would stay on the sheet.
    m_bSecondHalf = false;
    m_sheet.SetPrintSides({});
}

// Returns true when the backs should be printed now. For a PDF it also sets the printer's output
// file, which PrintSides puts back afterwards.
bool CZarvokView::AskForBacks(const CPrintSides& sides) {
    CWinApp* pApp = AfxGetApp();
    QPrinter* pPrinter = pApp->GetPrinter();
    const QString strSheets = QString::number(m_nPagesPrinted);
    if (pPrinter->outputFormat() == QPrinter::PdfFormat) {
        // Printed to a file, the backs go beside it rather than over the fronts.
        const QString strFronts = pPrinter->outputFileName();
        const QFileInfo info(strFronts);
        const QString strSuffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
        // The tag goes before the last suffix only: "cards.v2.pdf" is split into "cards.v2" and
        // ".pdf". A name without a suffix gets just the tag.
        const QString strBacks = info.dir().filePath(
            info.completeBaseName() + LoadResString(IDS_SIDES_BACK_FILE_TAG) + strSuffix);
        if (pApp->DoQuestionBox(LoadResString(IDS_SIDES_BACK_FILE).arg(strFronts, strBacks)) !=
            IDYES) {
            pApp->DoMessageBox(LoadResString(IDS_SIDES_FRONTS_ONLY_FILE).arg(strFronts));
            return false;
        }
        pPrinter->setOutputFileName(strBacks);
        return true;
    }
    // How the stack must be turned before it goes back into the printer depends on the edge the
    // user chose.
    const int nIDS = sides.eFlip == EFlip::ShortEdge ? IDS_SIDES_TURN_SHORT : IDS_SIDES_TURN_LONG;
    if (pApp->DoQuestionBox(LoadResString(nIDS).arg(strSheets)) == IDYES)
        return true;
    pApp->DoMessageBox(LoadResString(IDS_SIDES_FRONTS_ONLY).arg(strSheets));
    return false;
}

void CZarvokView::OnEndPrinting(CDC*, CPrintInfo*) {}

// Editing on the card: the left button picks and drags, the arrow keys nudge, a double click
// opens the element's dialog. The sheet and the preview never show the selection.

namespace {

// How near a line or an end the pointer must come, in pixels.
constexpr double kHitPixels = 4;

// Read from the profile at each call, so a changed option counts at once. A missing key or
// application means off.
bool IsCentiMode() {
    CWinApp* pApp = AfxGetApp();
    return pApp && pApp->GetProfileInt(kSettingsSection, kCentiModeKey, 0) == 1;
}

} // namespace

// Turns a viewport pixel into logical units, with y negative downwards. At 96 dpi with both bars
// at 96, the origin is (100, -100) and pixel (48, 48) becomes (150, -150).
QPointF CZarvokView::LogicalPoint(const CPoint& point) const {
    // The window origin as OnPrepareDC rounds it, so that the point is where the paint put it.
    const double dUnitsX = 100.0 / ScreenDpiX();
    const double dUnitsY = 100.0 / ScreenDpiY();
    const double dOrgX = std::lround(horizontalScrollBar()->value() * dUnitsX);
    const double dOrgY = -std::lround(verticalScrollBar()->value() * dUnitsY);
    return {dOrgX + point.x * dUnitsX, dOrgY - point.y * dUnitsY};
}

bool CZarvokView::OnEditButtonDown(const CPoint& point) {
    // Without the focus the arrow keys and Esc would not reach keyPressEvent.
    setFocus(Qt::MouseFocusReason);
    m_sheet.ReadDesign();
    std::unique_ptr<CDC> pDC = GetDC();
    const bool bHad = m_editor.HasSelection();
    // The reach is fixed in pixels, so it is converted for the screen: 4 units at 96 dpi, 2 at
    // 192.
    const int nSlop = int(std::lround(kHitPixels * 100.0 / ScreenDpiX()));
    // Also converted to logical units, so that a small tremble during a click does not count as a
    // drag.
    m_editor.SetDragThreshold(QApplication::startDragDistance() * 100.0 / ScreenDpiX());
    const bool bPicked = pDC && m_editor.Select(GetDesign(), IsItemDialogOpen(), pDC.get(),
                                                LogicalPoint(point), nSlop, GetAppProfile());
    if (pDC)
        ReleaseDC(std::move(pDC));
    if (bPicked)
        ShowEditPlace(false);
    else if (bHad)
        ClearEditSelection();
    // A press on empty paper with nothing selected before changes nothing, so it needs no repaint.
    if (bPicked || bHad)
        viewport()->update();
    return bPicked;
}

bool CZarvokView::OnEditMouseMove(const CPoint& point) {
    if (!m_editor.IsDragging())
        return false;
    const CCardEditor::EMove eMove = m_editor.DragTo(LogicalPoint(point));
    ShowEditPlace(eMove == CCardEditor::EMove::Clamped);
    // The redraw reads the design through the constructor's source, which puts the drag on every
    // card.
    UpdateAllViews();
    return true;
}

bool CZarvokView::OnEditButtonUp() {
    if (!m_editor.IsDragging())
        return false;
    bool bWritten = false;
    // Only a drag that changed the profile is announced through ItemMoved.
    m_editor.EndDrag(GetAppProfile(), &bWritten);
    if (bWritten)
        TellEditMoved();
    UpdateAllViews();
    return true;
}

bool CZarvokView::OnEditDoubleClick(const CPoint& point) {
    // The press before it picked the element under the pointer, if any.
    if (!OnEditButtonDown(point))
        return false;
    // The second press may have started a new drag; it must end before a dialog opens and takes
    // the mouse.
    m_editor.CancelDrag();
    // The title and the item's name are copied out first, because opening the item dialog clears
    // the selection they come from.
    const QString strTitle = m_editor.GetTitle();
    switch (m_editor.GetHit().eKind) {
    case EHitKind::Item: {
        const QString strItem = m_editor.GetItemName();
        if (!IsItemDialogOpen())
            OnInputItems();
        // Tested again because the dialog may have failed to open.
        if (IsItemDialogOpen())
            Q_EMIT ItemChosen(strTitle, strItem);
        break;
    }
    case EHitKind::Line: {
        const CCardEditHooks& hooks = GetCardEditHooks();
        if (hooks.fnRunDecoLine) {
            // This hook is given the title, so the line may belong to one that is not current,
            // unlike the picture and the code below.
            hooks.fnRunDecoLine(this, strTitle, m_editor.GetLineNumber());
            UpdateAllViews();
        }
        break;
    }
    case EHitKind::Picture: {
        // The dialogs of the pictures and the code edit the current title.
        const CCardEditHooks& hooks = GetCardEditHooks();
        if (hooks.fnRunPicture && strTitle == CurrentTitle()) {
            hooks.fnRunPicture(this);
            UpdateAllViews();
        }
        break;
    }
    case EHitKind::Code:
        if (strTitle == CurrentTitle())
            OnInputQr();
        break;
    case EHitKind::None:
        break;
    }
    // The double click counts as used even when no dialog opened for the element.
    return true;
}

// Returns true when the key was used; otherwise keyPressEvent passes it to the scroll view, so the
// arrows scroll while nothing is selected.
bool CZarvokView::OnEditKey(int nKey, bool bShift) {
    if (!m_editor.HasSelection())
        return false;
    if (m_editor.IsDragging()) {
        // Esc takes a drag back before it is written.
        if (nKey != Qt::Key_Escape)
            return false;
        m_editor.CancelDrag();
        ShowEditPlace(false);
        UpdateAllViews();
        return true;
    }
    if (nKey == Qt::Key_Escape) {
        ClearEditSelection();
        viewport()->update();
        return true;
    }
    // Steps to the right and down: Key_Up gives 0 and -1.
    int nRight = 0;
    int nDown = 0;
    switch (nKey) {
    case Qt::Key_Left:
        nRight = -1;
        break;
    case Qt::Key_Right:
        nRight = 1;
        break;
    case Qt::Key_Up:
        nDown = -1;
        break;
    case Qt::Key_Down:
        nDown = 1;
        break;
    default:
        return false;
    }
    // The nudge starts from the stored place, which a dialog may have changed since the last
    // paint.
    m_sheet.ReadDesign();
    const CCardEditor::EMove eMove =
        m_editor.Nudge(GetDesign(), nRight, nDown, bShift, IsCentiMode(), GetAppProfile());
    // If the selection was lost in the nudge, the key goes back to scrolling. An element that is
    // still selected but did not move keeps it.
    if (eMove == CCardEditor::EMove::Nothing && !m_editor.HasSelection())
        return false;
    if (eMove == CCardEditor::EMove::Stopped)
        CMessageBox::MessageBeep();
    // Stopping at the edge is reported like a move, with the pane also saying that the edge was
    // reached.
    if (eMove == CCardEditor::EMove::Moved || eMove == CCardEditor::EMove::Stopped) {
        TellEditMoved();
        ShowEditPlace(eMove == CCardEditor::EMove::Stopped);
        UpdateAllViews();
    }
    return true;
}

// Does not repaint; the caller has to, as OnEditButtonDown and OnEditKey do.
void CZarvokView::ClearEditSelection() {
    if (!m_editor.HasSelection())
        return;
    m_editor.Clear();
    // Back to what the pane says when nothing else is said.
    if (CFrameWnd* pFrame = GetParentFrame()) {
        // The same text that OnDraw sets as the idle message while a list is on screen.
        if (IsMergeOnScreen())
            pFrame->SetMessageText(LoadResString(IDS_MERGE_ON_SCREEN));
        else
            pFrame->SetMessageText(AFX_IDS_IDLEMESSAGE);
    }
}

void CZarvokView::ShowEditPlace(bool bAtEdge) {
    CFrameWnd* pFrame = GetParentFrame();
    if (!pFrame || !m_editor.HasSelection())
        return;
    const CCardEditor::CPlace place = m_editor.GetPlace();
    QString strText;
    if (IsCentiMode()) {
        // A unit is a hundredth of an inch, 0.254 mm: 350 shows as 88.90.
        auto mm = [](int n) { return QString::number(n * 0.254, 'f', 2); };
        strText = LoadResString(IDS_EDIT_PLACE_MM)
                      .arg(m_editor.GetName(), mm(place.x[0]), mm(place.y[0]));
    } else {
        strText =
            LoadResString(IDS_EDIT_PLACE)
                .arg(m_editor.GetName(), QString::number(place.x[0]), QString::number(place.y[0]));
    }
    if (bAtEdge)
        strText = LoadResString(IDS_EDIT_AT_EDGE).arg(strText);
    pFrame->SetMessageText(strText);
}

// Only items have a name here; for a line, a picture or the code no signal is sent. The title goes
// along because the item need not belong to the current one.
void CZarvokView::TellEditMoved() {
    const QString strItem = m_editor.GetItemName();
    if (!strItem.isEmpty())
        Q_EMIT ItemMoved(m_editor.GetTitle(), strItem);
}
