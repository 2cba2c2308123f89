#include "view/ZarvokView.h"

#include "platform/Dialog.h"
#include "platform/FrameWnd.h"
#include "platform/FrameworkIds.h"
#include "platform/MenuBuilder.h"
#include "platform/MessageBox.h"
#include "platform/PreviewView.h"
#include "res/Resource.h"
#include "res/ResourceIds.h"
#include "settings/DesignReader.h"
#include "settings/EditHistory.h"
#include "settings/ProfileKeys.h"
#include "settings/ProfileStore.h"
#include "view/EditStepName.h"
#include "view/EditorHooks.h"

#include <QMenu>
#include <QTimer>
#include <chrono>
#include <cmath>

const CCmdEntry<CZarvokView> CZarvokView::s_commandMap[] = {
    {ID_INPUT_ITEMS, &CZarvokView::OnInputItems, &CZarvokView::OnUpdateInputItems},
    {ID_OPTIONS, &CZarvokView::OnOptions, nullptr},
    {ID_INPUT_SPECIAL, &CZarvokView::OnSpecial, nullptr},
    {ID_INPUT_QR, &CZarvokView::OnInputQr, nullptr},
    {ID_INPUT_MULTIPLE, &CZarvokView::OnInputMerge, &CZarvokView::OnUpdateInputMerge},
    {ID_INPUT_MERGE_OFF, &CZarvokView::OnInputMergeOff, &CZarvokView::OnUpdateInputMergeOff},
    {ID_FILE_PRINT, &CZarvokView::OnFilePrint, &CZarvokView::OnUpdateFilePrint},
    {ID_FILE_PRINT_PREVIEW, &CZarvokView::OnFilePrintPreview, nullptr},
    {ID_FILE_NEW, nullptr, &CZarvokView::OnUpdateFileNew},
    {ID_FILE_OPEN, nullptr, &CZarvokView::OnUpdateFileOpen},
    {ID_FILE_SAVE, nullptr, &CZarvokView::OnUpdateFileSave},
    {ID_FILE_SAVE_AS, nullptr, &CZarvokView::OnUpdateFileSaveAs},
    {ID_EDIT_UNDO, &CZarvokView::OnEditUndo, &CZarvokView::OnUpdateEditUndo},
    {ID_EDIT_REDO, &CZarvokView::OnEditRedo, &CZarvokView::OnUpdateEditRedo},
};

CZarvokView::CZarvokView(QWidget* pParent) : CScrollView(pParent) {
    m_sheet.SetDesignSource(ReadAppDesign);
    // A screen reader names the window by this; the sheet itself is a picture.
    setAccessibleName(LoadResString(IDS_VIEW_NAME));
}

void CZarvokView::SetItemDialogOpen(bool bOpen) {
    m_sheet.SetSingleCard(bOpen);
}

void CZarvokView::OnInitialUpdate() {
    m_sizeTotal = CSize{760, 1195};
    m_sheet.ReadDesign();
    SetScrollSizes(MM_LOENGLISH, m_sizeTotal);
}

void CZarvokView::OnDraw(CDC* pDC) {
    // A job draws its own list; the window the first person of the one chosen for the title.
    const bool bScreen = !pDC->IsPrinting() && IsMergeOnScreen();
    const CMergeList* pList = m_pMerge ? m_pMerge.get() : bScreen ? m_pScreenMerge.get() : nullptr;
    if (m_sheet.GetMerge() != pList)
        m_sheet.SetMerge(pList);
    if (!pDC->IsPrinting()) {
        if (CFrameWnd* pFrame = GetParentFrame())
            pFrame->SetIdleMessage(bScreen ? LoadResString(IDS_MERGE_ON_SCREEN) : QString());
    }
    m_sheet.OnDraw(pDC);
    if (!pDC->IsPrinting())
        TellPictureProblems();
}

void CZarvokView::TellPictureProblems() {
    QStringList lines;
    const QMap<QString, QString>& problems = m_sheet.GetPictureProblems();
    for (auto it = problems.cbegin(); it != problems.cend(); ++it) {
        if (m_toldPictures.contains(it.key()))
            continue;
        m_toldPictures.insert(it.key());
        lines << it.key() + QStringLiteral(": ") + it.value();
    }
    if (lines.isEmpty())
        return;
    // After the paint: a box shown inside it would paint the window again underneath.
    const QString strText = LoadResString(IDS_PICTURE_SHOWN_WITHOUT).arg(lines.join(u'\n'));
    QTimer::singleShot(0, this,
                       [this, strText] { CMessageBox::Show(this, strText, CMessageBox::NoBeep); });
}

void CZarvokView::ShowMergeOnScreen(const CMergeList* pList) {
    if (pList && pList->GetCardCount() > 0)
        m_pScreenMerge = std::make_unique<CMergeList>(*pList);
    else
        m_pScreenMerge.reset();
    if (!m_pMerge)
        m_sheet.SetMerge(nullptr);
    UpdateAllViews();
}

bool CZarvokView::IsMergeOnScreen() const {
    return m_pScreenMerge && !IsItemDialogOpen() && m_mergeChoice.strTitle == CurrentTitle();
}

void CZarvokView::OnInputMergeOff() {
    if (!IsMergeOnScreen())
        return;
    m_mergeChoice = CMergeChoice();
    GetAppProfile().WriteProfileString(CurrentTitle(), ProfileKeys::kMergeFile, QString());
    ShowMergeOnScreen(nullptr);
}

void CZarvokView::OnUpdateInputMergeOff(CCmdUI* pCmdUI) {
    pCmdUI->Enable(IsMergeOnScreen());
}

bool CZarvokView::OnCmdMsg(int nID, int nCode, CCmdUI* pCmdUI) {
    return DispatchCmdMsg(this, s_commandMap, nID, nCode, pCmdUI);
}

void CZarvokView::OnZoomChanged() {
    // The zoom belongs to the window, not to a design: a profile that cannot take it (read-only,
    // say) is no reason for a message box at each step. It goes through a store of its own, so
    // that its failure does not use up the message the next failed design change gets either;
    // a writer holding the lock is waited for only a moment.
    CProfileStore store{QString()};
    store.SetFilePath(GetAppProfile().GetFilePath());
    store.SetLockTimeout(std::chrono::milliseconds(250));
    store.WriteProfileInt(QStringLiteral("Settings"), QStringLiteral("Zoom"),
                          int(std::lround(GetZoom() * 100)));
}

void CZarvokView::OnInputItems() {
    if (IsItemDialogOpen())
        return;
    // The dialog's layer installs the hook; without it the command does nothing.
    const CEditorHooks& hooks = GetEditorHooks();
    if (!hooks.fnCreateItemInput)
        return;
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
    hooks.fnRunSpecial(this);
    UpdateAllViews();
}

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

bool CZarvokView::PrintMerge(const CMergeList& list, bool bPreview) {
    CFrameWnd* pFrame = GetParentFrame();
    if (m_pMerge || (bPreview && (!pFrame || pFrame->IsInPreviewMode())))
        return false;
    m_pMerge = std::make_unique<CMergeList>(list);
    m_sheet.SetMerge(m_pMerge.get());
    m_bMergeStarted = false;
    if (!bPreview) {
        OnFilePrint();
        EndMerge();
        return m_bMergeStarted;
    }
    OnFilePrintPreview();
    CPreviewView* pPreview = CPreviewView::GetPreview(pFrame);
    if (!pPreview) {
        EndMerge();
        return false;
    }
    // Deleted later than the preview's own print job, which still prints the list.
    connect(pPreview, &QObject::destroyed, this, [this] { EndMerge(); });
    return true;
}

void CZarvokView::EndMerge() {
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

void CZarvokView::OnUpdateFileNew(CCmdUI* pCmdUI) {
    pCmdUI->Enable(false);
}

void CZarvokView::OnUpdateFileOpen(CCmdUI* pCmdUI) {
    pCmdUI->Enable(false);
}

void CZarvokView::OnUpdateFileSave(CCmdUI* pCmdUI) {
    pCmdUI->Enable(false);
}

void CZarvokView::OnUpdateFileSaveAs(CCmdUI* pCmdUI) {
    pCmdUI->Enable(false);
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
    if (!menus.empty()) {
        // The frame owns the menu, so the choice arrives as an ordinary command.
        const QPoint ptScreen = viewport()->mapToGlobal(QPoint(point.x, point.y));
        pFrame->TrackPopupMenu(menus.front().get(), ptScreen);
    }
    CScrollView::OnRButtonDown(nFlags, point);
}

void CZarvokView::OnLButtonDown(unsigned nFlags, const CPoint& point) {
    CScrollView::OnLButtonDown(nFlags, point);
}

void CZarvokView::OnLButtonUp(unsigned nFlags, const CPoint& point) {
    CScrollView::OnLButtonUp(nFlags, point);
}

void CZarvokView::OnLButtonDblClk(unsigned nFlags, const CPoint& point) {
    CScrollView::OnLButtonDblClk(nFlags, point);
}

void CZarvokView::OnMouseMove(unsigned nFlags, const CPoint& point) {
    CScrollView::OnMouseMove(nFlags, point);
}

int CZarvokView::GetItemTextWidth(const QString& strItem) {
    return GetItemTextWidth(GetDesign().title.strName, strItem);
}

int CZarvokView::GetItemTextWidth(const QString& strTitle, const QString& strItem) {
    const CItemDesign item = CDesignReader(GetAppProfile()).ReadItem(strTitle, strItem);
    if (item.strText.isEmpty())
        return 0;
    int nWidth = 0;
    for (int nAttempt = 0; nAttempt < 10 && nWidth == 0; ++nAttempt) {
        std::unique_ptr<CDC> pDC = GetDC();
        if (!pDC)
            continue;
        nWidth = CCardSheet::MeasureItemText(pDC.get(), item);
        ReleaseDC(std::move(pDC));
    }
    return nWidth != 0 ? nWidth : -1;
}

bool CZarvokView::OnPreparePrinting(CPrintInfo* pInfo) {
    // A job of the title's own cards, not of the person the window shows.
    if (!m_pMerge && m_sheet.GetMerge())
        m_sheet.SetMerge(nullptr);
    return m_sheet.OnPreparePrinting(pInfo);
}

QString CZarvokView::GetPrintAreaProblem(const QSizeF& sizeSurfaceInches) {
    return m_sheet.GetPrintAreaProblem(sizeSurfaceInches);
}

void CZarvokView::OnBeginPrinting(CDC*, CPrintInfo*) {
    if (m_pMerge)
        m_bMergeStarted = true;
}

void CZarvokView::OnPrint(CDC* pDC, CPrintInfo* pInfo) {
    m_sheet.OnPrint(pDC, pInfo);
}

void CZarvokView::OnEndPrinting(CDC*, CPrintInfo*) {}
