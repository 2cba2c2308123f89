// The card sheet view: composes the sheet, draws cards, items and decoration lines, and numbers
// the serial items on the screen, in preview and on the printer.
#pragma once

#include "platform/ScrollView.h"
#include "settings/ColorProfile.h"

#include <QString>
#include <cstdint>

class CZarvokView : public CScrollView {
    Q_OBJECT
public:
    explicit CZarvokView(QWidget* pParent = nullptr);

    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;
    bool OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override;

    void DrawCard(CDC* pDC, int x, int y);
    bool DrawItem(CDC* pDC, int x, int y, const QString& strTitle, const QString& strItem);
    void DrawDecorationLine(CDC* pDC, int x, int y, const QString& strTitle,
                            const QString& strLineNumber);

    bool OnCmdMsg(int nID, int nCode, CCmdUI* pCmdUI) override;

    // The editing dialogs: item input (modeless), options, odd/even titles.
    void OnInputItems();
    void OnOptions();
    void OnSpecial();
    void OnUpdateInputItems(CCmdUI* pCmdUI);
    void OnUpdateFilePrint(CCmdUI* pCmdUI);
    // Nothing is ever opened or saved.
    void OnUpdateFileNew(CCmdUI* pCmdUI);
    void OnUpdateFileOpen(CCmdUI* pCmdUI);
    void OnUpdateFileSave(CCmdUI* pCmdUI);
    void OnUpdateFileSaveAs(CCmdUI* pCmdUI);

    // Width of an item's text of the current title in hundredths of an inch, measured on the
    // window's device context in the item's font: 0 for an empty text, -1 when no measurement
    // gave a width.
    int GetItemTextWidth(const QString& strItem);

    // Reads the current title's card size into the members (both default together).
    void ReadCardSize();

    // The first serial number of page nPage (from 1): where the counter stands after the pages
    // before it were drawn, page 1 starting at the title's "Initial".
    int SerialBaseForPage(int nPage);

    // Grids with more card positions than this are painted card by card only where a card can
    // show on the surface; the others are counted. Tests lower it to compare both paths.
    static void SetCullThreshold(std::int64_t nCards);

    int m_nGridStep = 10;
    int m_nDrawMapMode = MM_LOENGLISH;
    int m_nSerial = 0;
    int m_nSerialMax = 1;
    QString m_strTitle;
    int m_nCardWidth = 358;
    int m_nCardHeight = 216;
    QString m_strCardWidth;
    QString m_strCardHeight;
    CColorProfile m_colorProfile;
    CSize m_sizeTotal{760, 1195};
    int m_nLines = 4;
    int m_nColumns = 2;
    int m_bItemDialogOpen = 0;
    int m_nGap = 10;
    int m_nGapLR = 10;
    int m_nTopY = -10;
    int m_nLeft = 10;

protected:
    // The right button shows menu 113; the other mouse messages are left to the window.
    void OnRButtonDown(unsigned nFlags, const CPoint& point) override;
    void OnLButtonDown(unsigned nFlags, const CPoint& point) override;
    void OnLButtonUp(unsigned nFlags, const CPoint& point) override;
    void OnLButtonDblClk(unsigned nFlags, const CPoint& point) override;
    void OnMouseMove(unsigned nFlags, const CPoint& point) override;

private:
    static const CCmdEntry<CZarvokView> s_commandMap[];

    struct CCardExtent;
    void DrawGuideGrid(CDC* pDC, CPen* pPenDot, CPen* pPenDashDotDot, CPen* pPenDashDot);
    void ComposeSheet(CDC* pDC, int nColumns, int nRows, bool bCutLines, bool bCropMarks);
    void ComposeSheetCulled(CDC* pDC, int nColumns, int nRows, bool bCutLines, bool bCropMarks);
    // The crop marks of the cards in rows [nFirstRow, nLastRow] and columns [nFirstColumn,
    // nLastColumn], row by row.
    void DrawCropMarks(CDC* pDC, int nColumns, int nRows, std::int64_t nFirstRow,
                       std::int64_t nLastRow, std::int64_t nFirstColumn, std::int64_t nLastColumn);
    CCardExtent MeasureCard(CDC* pDC, const QString& strTitle);
    bool IsNumbered(const QString& strTitle);
    std::int64_t NumberedCardsPerSheet();
    void CountCards(std::int64_t nCards);
};
