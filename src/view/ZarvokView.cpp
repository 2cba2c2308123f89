#include "view/ZarvokView.h"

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
#include "settings/ProfileKeys.h"
#include "settings/ProfileStore.h"
#include "view/EditorHooks.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPrinter>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>

const CCmdEntry<CZarvokView> CZarvokView::s_commandMap[] = {
    {ID_INPUT_ITEMS, &CZarvokView::OnInputItems, &CZarvokView::OnUpdateInputItems},
    {ID_OPTIONS, &CZarvokView::OnOptions, nullptr},
    {ID_INPUT_SPECIAL, &CZarvokView::OnSpecial, nullptr},
    {ID_INPUT_QR, &CZarvokView::OnInputQr, nullptr},
    {ID_INPUT_MULTIPLE, &CZarvokView::OnInputMerge, &CZarvokView::OnUpdateInputMerge},
    {ID_INPUT_MERGE_OFF, &CZarvokView::OnInputMergeOff, &CZarvokView::OnUpdateInputMergeOff},
    {ID_FILE_PRINT, &CZarvokView::OnFilePrintSides, &CZarvokView::OnUpdateFilePrint},
    {ID_FILE_PRINT_PREVIEW, &CZarvokView::OnFilePrintPreviewSides, nullptr},
    {ID_FILE_NEW, nullptr, &CZarvokView::OnUpdateFileNew},
    {ID_FILE_OPEN, nullptr, &CZarvokView::OnUpdateFileOpen},
    {ID_FILE_SAVE, nullptr, &CZarvokView::OnUpdateFileSave},
    {ID_FILE_SAVE_AS, nullptr, &CZarvokView::OnUpdateFileSaveAs},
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
        OnFilePrintSides();
        EndMerge();
        return m_bMergeStarted;
    }
    OnFilePrintPreviewSides();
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
    if (m_bSecondHalf)
        pInfo->m_bDirect = true;
    m_nPagesPrinted = 0;
    if (!m_sheet.OnPreparePrinting(pInfo))
        return false;
    if (pInfo->m_bPreview)
        return true;
    if (m_bSecondHalf) {
        // The pages of a refused two-sided job alternate front and back, when it counted
        // each face: the halves print its sheets.
        if (m_nRefusedMaxPage > pInfo->GetMaxPage()) {
            m_nHalfFrom = (m_nHalfFrom + 1) / 2;
            m_nHalfTo = (m_nHalfTo + 1) / 2;
        }
        m_nRefusedMaxPage = 0;
        pInfo->SetPageRange(std::max(m_nHalfFrom, pInfo->GetMinPage()),
                            std::min(m_nHalfTo, pInfo->GetMaxPage()));
        return true;
    }
    m_nHalfFrom = pInfo->GetFromPage();
    m_nHalfTo = pInfo->GetToPage();
    // Asked once the print dialog has chosen the queue.
    if (m_sheet.GetPrintSides().eSides == ESides::Duplex && !CanPrintTwoSided()) {
        const QString strQueue = AfxGetApp()->GetPrinter()->printerName();
        m_bManualInstead =
            AfxGetApp()->DoQuestionBox(LoadResString(IDS_SIDES_NO_DUPLEX).arg(strQueue)) == IDYES;
        m_nRefusedMaxPage = pInfo->GetMaxPage();
        return false;
    }
    return true;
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
    ++m_nPagesPrinted;
}

bool CZarvokView::HasBack() const {
    const CCardDesign& design = m_sheet.GetDesign();
    return design.back.has_value() || design.back2.has_value();
}

bool CZarvokView::CanPrintTwoSided() const {
    CWinApp* pApp = AfxGetApp();
    return !pApp || pApp->CanPrintTwoSided();
}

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
        return AfxGetApp()->DoQuestionBox(strPrompt) == IDYES;
    }
    return true;
}

void CZarvokView::OnFilePrintSides() {
    if (IsItemDialogOpen() || !AfxGetApp())
        return;
    m_sheet.ReadDesign();
    CPrintSides sides;
    const CEditorHooks& hooks = GetEditorHooks();
    if (HasBack() && hooks.fnChoosePrintSides) {
        if (hooks.fnChoosePrintSides(this, &sides) != IDOK)
            return;
        if (sides.eSides != ESides::Front && !ConfirmBackSizes())
            return;
    }
    PrintSides(sides);
}

void CZarvokView::OnFilePrintPreviewSides() {
    m_sheet.ReadDesign();
    CPrintSides sides;
    const CEditorHooks& hooks = GetEditorHooks();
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

bool CZarvokView::PrintOneJob() {
    CWinApp* pApp = AfxGetApp();
    return pApp->PrintView(this, window(), GetDocument() ? GetDocument()->GetTitle() : QString());
}

void CZarvokView::PrintSides(const CPrintSides& chosen) {
    CPrintSides sides = chosen;
    m_bManualInstead = false;
    m_bSecondHalf = false;
    // A manual job starts with the fronts: today's job.
    m_sheet.SetPrintSides(sides.eSides == ESides::Manual ? CPrintSides{} : sides);
    bool bPrinted = PrintOneJob();
    if (m_bManualInstead) {
        // The queue and the pages were chosen: the fronts go there without asking again.
        m_bManualInstead = false;
        sides.eSides = ESides::Manual;
        m_sheet.SetPrintSides({});
        m_bSecondHalf = true;
        bPrinted = PrintOneJob();
    }
    QPrinter* pPrinter = AfxGetApp()->GetPrinter();
    const QString strFile = pPrinter->outputFileName();
    if (sides.eSides == ESides::Manual && bPrinted && AskForBacks(sides)) {
        m_sheet.SetPrintSides(sides);
        m_bSecondHalf = true;
        PrintOneJob();
        // The print dialog offers the fronts' file again.
        pPrinter->setOutputFileName(strFile);
    }
    m_bSecondHalf = false;
    m_sheet.SetPrintSides({});
}

bool CZarvokView::AskForBacks(const CPrintSides& sides) {
    CWinApp* pApp = AfxGetApp();
    QPrinter* pPrinter = pApp->GetPrinter();
    const QString strSheets = QString::number(m_nPagesPrinted);
    if (pPrinter->outputFormat() == QPrinter::PdfFormat) {
        // Printed to a file, the backs go beside it rather than over the fronts.
        const QString strFronts = pPrinter->outputFileName();
        const QFileInfo info(strFronts);
        const QString strSuffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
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
    const int nIDS = sides.eFlip == EFlip::ShortEdge ? IDS_SIDES_TURN_SHORT : IDS_SIDES_TURN_LONG;
    if (pApp->DoQuestionBox(LoadResString(nIDS).arg(strSheets)) == IDYES)
        return true;
    pApp->DoMessageBox(LoadResString(IDS_SIDES_FRONTS_ONLY).arg(strSheets));
    return false;
}

void CZarvokView::OnEndPrinting(CDC*, CPrintInfo*) {}
