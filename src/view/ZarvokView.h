// The card sheet's window: scrolling, commands, the mouse and the printing callbacks; the sheet
// it shows draws itself.
#pragma once

#include "platform/ScrollView.h"
#include "settings/MergeList.h"
#include "view/CardEditor.h"
#include "view/CardSheet.h"
#include "view/MergeChoice.h"

#include <QMimeData>
#include <QSet>
#include <QString>
#include <cstdint>
#include <memory>

class CZarvokView : public CScrollView {
    Q_OBJECT
public:
    explicit CZarvokView(QWidget* pParent = nullptr);

    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;
    bool OnPreparePrinting(CPrintInfo* pInfo) override;
    QString GetPrintAreaProblem(const QSizeF& sizeSurfaceInches,
                                const CPrintInfo* pInfo = nullptr) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

    bool OnCmdMsg(int nID, int nCode, CCmdUI* pCmdUI) override;

    // The editing dialogs: item input (modeless), options, odd/even titles.
    void OnInputItems();
    void OnOptions();
    void OnSpecial();
    void OnInputQr();
    void OnInputMerge();
    void OnUpdateInputMerge(CCmdUI* pCmdUI);
    // Stops showing the list's job for the title and forgets its MergeFile.
    void OnInputMergeOff();
    void OnUpdateInputMergeOff(CCmdUI* pCmdUI);
    void OnUpdateInputItems(CCmdUI* pCmdUI);
    void OnUpdateFilePrint(CCmdUI* pCmdUI);

    // 前のページ, 次のページ: the window shows the job's pages one at a time, as they print.
    // After PgDn at the bottom of the sheet the next page shows from its top, and after PgUp at
    // the top the previous one from its bottom.
    void OnViewPrevPage();
    void OnViewNextPage();
    void OnUpdateViewPrevPage(CCmdUI* pCmdUI);
    void OnUpdateViewNextPage(CCmdUI* pCmdUI);
    void OnUpdateIndicatorPage(CCmdUI* pCmdUI);
    // The page the window shows (from 1) and the job's pages, as the last paint found them.
    int GetScreenPage() const { return m_sheet.GetScreenPage(); }
    int GetScreenPageCount() const { return m_sheet.GetScreenPageCount(); }
    void SetScreenPage(int nPage);

    // コピー: the card under the pointer (or the first one) on the clipboard as a picture, PNG at
    // 600 dpi and SVG, drawn as it prints. 貼り付け: the clipboard's picture into the picture
    // dialog of the current title.
    void OnEditCopy();
    void OnUpdateEditCopy(CCmdUI* pCmdUI);
    void OnEditPaste();
    void OnUpdateEditPaste(CCmdUI* pCmdUI);
    // The card as OnEditCopy puts it on the clipboard: image/png and image/svg+xml; nullptr,
    // with the reason, when it cannot be made.
    std::unique_ptr<QMimeData> MakeCardData(std::int64_t nPosition, QString* pError);
    static constexpr int kCopyDpi = 600;
    // Printing and its preview: a title with a back first asks which faces the job prints;
    // without one they are the framework's own commands.
    void OnFilePrintSides();
    void OnFilePrintPreviewSides();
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
    // The window shows the job of list (a copy is kept), its pages from the first, on the cards
    // of the title it was chosen for; nullptr shows the title's own texts again.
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

    // Editing on the card: what the left button picked, and the arrow keys move.
    const CCardEditor& GetCardEditor() const { return m_editor; }

Q_SIGNALS:
    // A double click on item strItem of title strTitle: the item dialog goes to it.
    void ItemChosen(const QString& strTitle, const QString& strItem);
    // The mouse or a key moved item strItem of title strTitle, and the profile has its place.
    void ItemMoved(const QString& strTitle, const QString& strItem);

protected:
    // The right button shows menu 113; the left one picks, drags and double-clicks what is on
    // the card (CCardEditor), and is left to the window elsewhere.
    void OnRButtonDown(unsigned nFlags, const CPoint& point) override;
    void OnLButtonDown(unsigned nFlags, const CPoint& point) override;
    void OnLButtonUp(unsigned nFlags, const CPoint& point) override;
    void OnLButtonDblClk(unsigned nFlags, const CPoint& point) override;
    void OnMouseMove(unsigned nFlags, const CPoint& point) override;
    // With a selection the arrow keys move it and Esc clears it; other keys scroll and zoom.
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    // The view's logical point (y up) under a point of the window, as the paint maps it.
    QPointF LogicalPoint(const CPoint& point) const;
    bool OnEditButtonDown(const CPoint& point);
    bool OnEditMouseMove(const CPoint& point);
    bool OnEditButtonUp();
    bool OnEditDoubleClick(const CPoint& point);
    bool OnEditKey(int nKey, bool bShift);
    void ClearEditSelection();
    // The selection's name and place in the status bar.
    void ShowEditPlace(bool bAtEdge);
    void TellEditMoved();
    CCardEditor m_editor;
    // Whether the design drawn last gives a card of the sheet a back.
    bool HasBack() const;
    // Says of each BackTitle that names no title, or its own, that its cards print no back.
    void TellBackProblems();
    // Asks whether to go on when a back's card is not the size of its front; true: go on.
    bool ConfirmBackSizes();
    // Prints the job on the sides chosen: a manual one as its two halves around the prompt,
    // a two-sided one the queue refuses as a manual one if the user says so.
    void PrintSides(const CPrintSides& sides);
    // One job of the sheet on its print sides through the application; true when it printed.
    bool PrintOneJob();
    // Between the halves of a manual job: true when the user put the stack back for the backs.
    bool AskForBacks(const CPrintSides& sides);
    bool CanPrintTwoSided() const;

    void EndMerge();
    // Gives the sheet the list the window shows (the job's, while one runs).
    void TakeScreenMerge(bool bPrinting);
    // The card position under the pointer, or -1.
    std::int64_t CardUnderPointer() const;
    // The clipboard's picture as a file's bytes, or empty.
    static QByteArray ClipboardPicture();
    void OnClipboardChanged();
    bool m_bClipboardPicture = false;
    // What the status bar and the page commands last showed, to bring them up to a paint.
    int m_nShownPage = 1;
    int m_nShownPageCount = 1;
    void RunHistory(bool bUndo);
    // Says once for each picture that the sheet draws without it, and why.
    void TellPictureProblems();

    std::unique_ptr<CMergeList> m_pMerge;
    std::unique_ptr<CMergeList> m_pScreenMerge;
    // The pictures the window has said it draws without, so that it says so once.
    QSet<QString> m_toldPictures;
    // Set when the framework begins printing the list's job.
    bool m_bMergeStarted = false;
    // The second half of a manual job prints the pages of the first without the print dialog.
    bool m_bSecondHalf = false;
    int m_nHalfFrom = 1;
    int m_nHalfTo = 1;
    // Pages printed by the job that runs, for the prompt between the halves.
    int m_nPagesPrinted = 0;
    // A two-sided job that the queue refused and the user asked to print by hand instead.
    bool m_bManualInstead = false;
    // The refused job's page count, to tell its pages from its sheets; 0 after.
    int m_nRefusedMaxPage = 0;
    static const CCmdEntry<CZarvokView> s_commandMap[];
};
