// The card sheet: composes a sheet of cards from a card design and draws its cards, items,
// decoration lines and serial numbers on any device context. It knows no window and no profile,
// so the window, print preview, the printer, the batch tool and the trace share it.
#pragma once

#include "gdi/ModuleGrid.h"
#include "gdi/View.h"
#include "settings/CardDesign.h"
#include "settings/PrintSides.h"
#include "view/MergeJob.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CMergeList;
class CPicture;

class CCardSheet : public CView {
public:
    // Where each paint, each printed page, the job's preparation and the print area check take
    // their design from, once as they start. Without one the sheet draws the design it was given.
    void SetDesignSource(std::function<CCardDesign()> fnSource);
    void SetDesign(const CCardDesign& design);
    // Takes the design from the source now (keeps the one it has without a source).
    void ReadDesign();
    // The design the last paint or page was drawn from.
    const CCardDesign& GetDesign() const { return m_design; }

    // One card over the guide grid, as while the item dialog is open.
    void SetSingleCard(bool bSingle) { m_bSingleCard = bSingle; }
    bool IsSingleCard() const { return m_bSingleCard; }

    void SetPrintSides(const CPrintSides& sides) { m_printSides = sides; }
    const CPrintSides& GetPrintSides() const { return m_printSides; }

    void OnDraw(CDC* pDC) override;
    bool OnPreparePrinting(CPrintInfo* pInfo) override;
    // The first column or row of cards that passes an edge of the printable area, and by how
    // much; empty when the sheet fits.
    QString GetPrintAreaProblem(const QSizeF& sizeSurfaceInches) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;

    // One card of a title with its top-left corner at (x, y); a numbered card takes the serial
    // counter's number and advances it.
    void DrawCard(CDC* pDC, int x, int y, const CTitleDesign& title);

    // The serial counter: where the last paint left it, or as set, and the last number it gives.
    int GetSerial() const { return m_nSerial; }
    void SetSerial(int nSerial, int nMax);
    // The title of the last card position of the last paint, drawn or not: an outcome of the
    // paint that nothing draws from.
    const QString& GetLastTitle() const { return m_strLastTitle; }

    // Width on pDC of an item's text in hundredths of an inch, in the item's font (the DC's own
    // font when it has none): 0 for an empty text.
    static int MeasureItemText(CDC* pDC, const CItemDesign& item);

    // The first serial number of page nPage (from 1): where the counter stands after the pages
    // before it were drawn, page 1 starting at the title's "Initial".
    int SerialBaseForPage(int nPage);

    // While a list is set, printing gives each card of the job its person's texts, card k the
    // row of the list's k-th job card, and the job has as many pages as those cards fill; the
    // screen shows the first person on every card. nullptr: the title's own texts. The list's
    // ticks are taken here and when printing is prepared; a job without cards does not print.
    void SetMerge(const CMergeList* pList);
    const CMergeList* GetMerge() const { return m_pMerge; }

    // The pictures that could not be drawn since the sheet was made, by their file's name, with
    // what is wrong, as the user reads it; their cards draw without them.
    const QMap<QString, QString>& GetPictureProblems() const { return m_pictureProblems; }
    // Reads every picture of the design now, so that a job knows its problems before it starts.
    void LoadPictures();

    // Grids with more card positions than this are painted card by card only where a card can
    // show on the surface; the others are counted. Tests lower it to compare both paths.
    static void SetCullThreshold(std::int64_t nCards);

private:
    struct CCardExtent;
    void DrawSheet(CDC* pDC);
    bool DrawItem(CDC* pDC, int x, int y, const CItemDesign& item);
    // The item's text on the card being drawn: the person's in a list job, else the title's.
    QString CardText(const CItemDesign& item) const;
    // A QR code from the card's texts, the serial item's "%i" as nSerial.
    void DrawCode(CDC* pDC, int x, int y, const CTitleDesign& title, const CCodeDesign& code,
                  int nSerial);
    // The content's modules, made once for the cards that show the same code; nullptr when it
    // makes no code.
    const CModuleGrid* CodeGrid(const QString& strContent, ECodeLevel eLevel);
    void DrawDecorationLine(CDC* pDC, int x, int y, const CLineDesign& line);
    // The title's pictures over the texts (bOver) or under them, clipped to the card.
    void DrawPictures(CDC* pDC, int x, int y, const CTitleDesign& title, bool bOver);
    // The picture read and decoded once for the sheet's life; null when it cannot be drawn.
    std::shared_ptr<const CPicture> LoadPicture(const CPictureDesign& picture);
    // Picks the merge row of the card at nPosition on the page (row by row); false when the
    // card is past the job's last one and stays blank.
    bool BeginMergeCard(std::int64_t nPosition);
    std::int64_t CardsPerPage(int nColumns, int nRows) const;
    // A job's cards on a page: one while a single card is shown.
    std::int64_t CardsPerJobPage() const;
    void TakeMergeJob();
    // Numbered cards among the job's cards [0, nCard) when the list gives the serial item.
    std::int64_t NumberedMergeCards(std::int64_t nCard) const;
    int SerialBase(int nPage) const;

    std::function<CCardDesign()> m_fnDesignSource;
    CCardDesign m_design;
    bool m_bSingleCard = false;
    int m_nSerial = 0;
    int m_nSerialMax = 1;
    QString m_strLastTitle = m_design.title.strName;
    const CMergeList* m_pMerge = nullptr;
    CMergeJob m_mergeJob;
    // With a list that gives the serial item: numbered cards up to the end of each row's cards.
    std::vector<std::int64_t> m_mergeNumberedEnds;
    std::vector<bool> m_mergeRowNumbered;
    // The widest character and tallest line of the list's characters in a font, by the font.
    QHash<QString, CSize> m_mergeCharBounds;
    // Codes by level and content; an empty grid for content that makes none.
    QHash<QString, CModuleGrid> m_codeGrids;
    // The job's index of the page's first card, or -1 on screen.
    std::int64_t m_nMergeFirstCard = -1;
    int m_nMergeScreenRow = -1;
    // The list row whose texts the card being drawn shows; -1: the title's own.
    int m_nMergeRow = -1;
    int m_nPrintPage = 1;
    CPrintSides m_printSides;
    // By path: a name is its content, so a loaded picture never goes stale. Failures are kept
    // for the paint or page, so that a sheet of many cards reads a bad file once.
    QHash<QString, std::shared_ptr<const CPicture>> m_pictures;
    QMap<QString, QString> m_pictureProblems;
    void DrawGuideGrid(CDC* pDC, CPen* pPenDot, CPen* pPenDashDotDot, CPen* pPenDashDot);
    void ComposeSheet(CDC* pDC, int nColumns, int nRows, bool bCutLines, bool bCropMarks);
    void ComposeSheetCulled(CDC* pDC, int nColumns, int nRows, bool bCutLines, bool bCropMarks);
    // The crop marks of the cards in rows [nFirstRow, nLastRow] and columns [nFirstColumn,
    // nLastColumn], row by row.
    void DrawCropMarks(CDC* pDC, int nColumns, int nRows, std::int64_t nFirstRow,
                       std::int64_t nLastRow, std::int64_t nFirstColumn, std::int64_t nLastColumn);
    CCardExtent MeasureCard(CDC* pDC, const CTitleDesign& title);
    // With a list: an upper bound of the text size of an item the list gives, in its font.
    CSize MergeTextBound(CDC* pDC, const CItemDesign& item);
    std::int64_t NumberedCardsPerSheet() const;
    void CountCards(std::int64_t nCards);
};
