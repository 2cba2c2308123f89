// The card sheet's window: scrolling, commands, the mouse and the printing callbacks; the sheet
// it shows draws itself.
#pragma once

#include "platform/ScrollView.h"
#include "settings/MergeList.h"
#include "view/CardSheet.h"
#include "view/MergeChoice.h"

#include <QSet>
#include <QString>
#include <memory>

class CZarvokView : public CScrollView {
    Q_OBJECT
public:
    explicit CZarvokView(QWidget* pParent = nullptr);

    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;
    bool OnPreparePrinting(CPrintInfo* pInfo) override;
    QString GetPrintAreaProblem(const QSizeF& sizeSurfaceInches) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

    bool OnCmdMsg(int nID, int nCode, CCmdUI* pCmdUI) override;
    // Keeps the zoom in the profile, saying nothing when it cannot.
    void OnZoomChanged() override;

    // The editing dialogs: item input (modeless), options, odd/even titles.
    void OnInputItems();
    void OnOptions();
    void OnSpecial();
    void OnInputQr();
    void OnInputMerge();
    void OnUpdateInputMerge(CCmdUI* pCmdUI);
    // Stops showing the list's first person for the title and forgets its MergeFile.
    void OnInputMergeOff();
    void OnUpdateInputMergeOff(CCmdUI* pCmdUI);
    void OnUpdateInputItems(CCmdUI* pCmdUI);
    void OnUpdateFilePrint(CCmdUI* pCmdUI);
    // Nothing is ever opened or saved.
    void OnUpdateFileNew(CCmdUI* pCmdUI);
    void OnUpdateFileOpen(CCmdUI* pCmdUI);
    void OnUpdateFileSave(CCmdUI* pCmdUI);
    void OnUpdateFileSaveAs(CCmdUI* pCmdUI);
    // アンドゥ and やり直し: the program's edit history, then the window and the item dialog
    // read the profile again. A step another program has changed since is refused with a box.
    void OnEditUndo();
    void OnEditRedo();
    void OnUpdateEditUndo(CCmdUI* pCmdUI);
    void OnUpdateEditRedo(CCmdUI* pCmdUI);

    // Width of an item's text of a title (by default the current title of the design last drawn) in
    // hundredths of an inch, measured on the window's device context in the item's font: 0 for an
    // empty text, -1 when no measurement gave a width.
    int GetItemTextWidth(const QString& strItem);
    int GetItemTextWidth(const QString& strTitle, const QString& strItem);

    // Prints or previews one card per ticked row of the list. The view keeps its own copy for
    // the sheet until the job ends or the preview closes (printing from it included). True
    // when a job started: the print dialog was accepted, or the preview opened.
    bool PrintMerge(const CMergeList& list, bool bPreview);
    // The list the user last chose and ticked, for as long as the program runs.
    CMergeChoice m_mergeChoice;
    // The window shows the first ticked person of list (a copy is kept) on the cards of the
    // title it was chosen for; nullptr shows the title's own texts again.
    void ShowMergeOnScreen(const CMergeList* pList);
    bool IsMergeOnScreen() const;

    // What the window shows and prints.
    CCardSheet m_sheet;
    // The design the window was last drawn from, or read for the dialogs.
    const CCardDesign& GetDesign() const { return m_sheet.GetDesign(); }
    // While the item dialog is open the window shows one card over the guide grid, and neither
    // printing nor another list job can start.
    void SetItemDialogOpen(bool bOpen);
    bool IsItemDialogOpen() const { return m_sheet.IsSingleCard(); }
    CSize m_sizeTotal{760, 1195};

protected:
    // The right button shows menu 113; the other mouse messages are left to the window.
    void OnRButtonDown(unsigned nFlags, const CPoint& point) override;
    void OnLButtonDown(unsigned nFlags, const CPoint& point) override;
    void OnLButtonUp(unsigned nFlags, const CPoint& point) override;
    void OnLButtonDblClk(unsigned nFlags, const CPoint& point) override;
    void OnMouseMove(unsigned nFlags, const CPoint& point) override;

private:
    void EndMerge();
    void RunHistory(bool bUndo);
    // Says once for each picture that the sheet draws without it, and why.
    void TellPictureProblems();

    std::unique_ptr<CMergeList> m_pMerge;
    std::unique_ptr<CMergeList> m_pScreenMerge;
    // The pictures the window has said it draws without, so that it says so once.
    QSet<QString> m_toldPictures;
    // Set when the framework begins printing the list's job.
    bool m_bMergeStarted = false;
    static const CCmdEntry<CZarvokView> s_commandMap[];
};
