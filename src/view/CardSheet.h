// The card sheet: reads the sheet's layout from the profile, composes the sheet, draws cards,
// items and decoration lines and numbers the serial items on any device context. It knows no
// window, so the window, print preview, the printer, the batch tool and the trace share it.
#pragma once

#include "platform/View.h"
#include "settings/ColorProfile.h"
#include "view/MergeJob.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <vector>

class CMergeList;

class CCardSheet : public CView {
public:
    void OnDraw(CDC* pDC) override;
    bool OnPreparePrinting(CPrintInfo* pInfo) override;
    // The first column or row of cards that passes an edge of the printable area, and by how
    // much; empty when the sheet fits.
    QString GetPrintAreaProblem(const QSizeF& sizeSurfaceInches) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;

    void DrawCard(CDC* pDC, int x, int y);
    bool DrawItem(CDC* pDC, int x, int y, const QString& strTitle, const QString& strItem);
    void DrawDecorationLine(CDC* pDC, int x, int y, const QString& strTitle,
                            const QString& strLineNumber);

    // The current title and its card size into the members.
    void ReadTitle();
    // Reads the current title's card size into the members (both default together).
    void ReadCardSize();
    // The grid's column and row counts into the members.
    void ReadGrid();

    // Whether an item of a title has a text to measure.
    bool HasItemText(const QString& strTitle, const QString& strItem) const;
    // Width on pDC of an item's text of a title in hundredths of an inch, in the item's font
    // (the DC's own font when it has none): 0 for an empty text.
    int MeasureItemText(CDC* pDC, const QString& strTitle, const QString& strItem) const;

    // The first serial number of page nPage (from 1): where the counter stands after the pages
    // before it were drawn, page 1 starting at the title's "Initial".
    int SerialBaseForPage(int nPage);

    // While a list is set, printing gives each card of the job its person's texts, card k the
    // row of the list's k-th job card, and the job has as many pages as those cards fill; the
    // screen shows the first person on every card. nullptr: the title's own texts. The list's
    // ticks are taken here and when printing is prepared; a job without cards does not print.
    void SetMerge(const CMergeList* pList);
    const CMergeList* GetMerge() const { return m_pMerge; }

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
    int m_nLines = 4;
    int m_nColumns = 2;
    // While the item dialog is open one card is drawn, over the guide grid.
    int m_bItemDialogOpen = 0;
    int m_nGap = 10;
    int m_nGapLR = 10;
    int m_nTopY = -10;
    int m_nLeft = 10;

private:
    struct CCardExtent;
    // Picks the merge row of the card at nPosition on the page (row by row); false when the
    // card is past the job's last one and stays blank.
    bool BeginMergeCard(std::int64_t nPosition);
    std::int64_t CardsPerPage(int nColumns, int nRows) const;
    void TakeMergeJob();
    // Numbered cards among the job's cards [0, nCard) when the list gives the serial item.
    std::int64_t NumberedMergeCards(std::int64_t nCard) const;
    const CMergeList* m_pMerge = nullptr;
    CMergeJob m_mergeJob;
    // With a list that gives the serial item: numbered cards up to the end of each row's cards.
    std::vector<std::int64_t> m_mergeNumberedEnds;
    std::vector<bool> m_mergeRowNumbered;
    // The widest character and tallest line of the list's characters in a font, by the font.
    QHash<QString, CSize> m_mergeCharBounds;
    // The job's index of the page's first card, or -1 on screen.
    std::int64_t m_nMergeFirstCard = -1;
    int m_nMergeScreenRow = -1;
    // The list row whose texts the card being drawn shows; -1: the title's own.
    int m_nMergeRow = -1;
    int m_nPrintPage = 1;
    void DrawGuideGrid(CDC* pDC, CPen* pPenDot, CPen* pPenDashDotDot, CPen* pPenDashDot);
    void ComposeSheet(CDC* pDC, int nColumns, int nRows, bool bCutLines, bool bCropMarks);
    void ComposeSheetCulled(CDC* pDC, int nColumns, int nRows, bool bCutLines, bool bCropMarks);
    // The crop marks of the cards in rows [nFirstRow, nLastRow] and columns [nFirstColumn,
    // nLastColumn], row by row.
    void DrawCropMarks(CDC* pDC, int nColumns, int nRows, std::int64_t nFirstRow,
                       std::int64_t nLastRow, std::int64_t nFirstColumn, std::int64_t nLastColumn);
    CCardExtent MeasureCard(CDC* pDC, const QString& strTitle);
    // With a list: an upper bound of the text size of an item the list gives, in its font.
    CSize MergeTextBound(CDC* pDC, const QString& strTitle, const QString& strItem);
    bool IsNumbered(const QString& strTitle);
    std::int64_t NumberedCardsPerSheet();
    void CountCards(std::int64_t nCards);
};
