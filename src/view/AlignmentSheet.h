// A page that shows where the printer puts the cards: each card's outline and, at every card
// corner, two millimetre scales crossing the corner. Printed on the card stock, the number on a
// scale that meets the stock's perforation is how far the printed corner lies from it, in mm,
// right and down positive.
#pragma once

#include "gdi/View.h"
#include "settings/PrintSides.h"
#include "view/SheetLayout.h"

#include <QString>

// The paper of a page in hundredths of an inch, and where its printable area starts.
struct CPaperGeometry {
    int nWidth = 0;
    int nHeight = 0;
    int nAreaLeft = 0;
    int nAreaTop = 0;
};

// The layout whose cards lie behind those of layout on the back of the paper turned about
// eFlip: each card's box mirrored about the paper's centre line across that edge (the
// printable area's offset applies to the back page as to any), then moved nBackLeft right and
// nBackTop down.
CCardLayout BackSideLayout(const CCardLayout& layout, const CPaperGeometry& paper, EFlip eFlip,
                           int nBackLeft, int nBackTop);

class CAlignmentSheet : public CView {
public:
    // A width or height of 0 gives the standard 358 x 216 card, as on the sheet.
    explicit CAlignmentSheet(const CCardLayout& layout);

    const CCardLayout& GetLayout() const { return m_layout; }

    // The faces a job prints: the front page, the back page (marks behind the front's, on
    // the paper turned about the long edge), or both, front first.
    enum class EFaces { Front, Back, Both };
    void SetFaces(EFaces eFaces, const CPaperGeometry& paper, int nBackLeft, int nBackTop);
    EFaces GetFaces() const { return m_eFaces; }
    const CCardLayout& GetBackLayout() const { return m_backLayout; }

    bool OnPreparePrinting(CPrintInfo* pInfo) override;
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override;
    void OnDraw(CDC* pDC) override;

    // A scale runs kScaleMM millimetres to either side of its corner, with a tick every
    // millimetre, a longer one and a number every kNumberStepMM.
    static constexpr int kScaleMM = 10;
    static constexpr int kNumberStepMM = 5;
    // Half lengths of the ticks across the scale, and the gap between a scale and its numbers.
    static constexpr int kShortTick = 3;
    static constexpr int kLongTick = 6;
    static constexpr int kNumberGap = 7;
    // Em heights of the scale numbers and of the title, in logical units.
    static constexpr int kNumberHeight = 8;
    static constexpr int kTitleHeight = 16;
    static constexpr int kNoteHeight = 9;

    // The number at the tick p mm right of (or below) the printed corner.
    static QString ScaleNumber(int nMM);

private:
    // Room for marks around a point, in logical units, to the left, right, up and down.
    struct CRoom {
        int nLeft, nRight, nUp, nDown;
    };
    // rcOut: the room outside the card on each side, half the gap to a neighbour (with a unit
    // kept clear) or unlimited at the sheet's edge, so that neighbours' marks never meet.
    void DrawCard(CDC* pDC, int x, int y, const CRoom& out);
    // nInside: +1 or -1, the side of the scale where the card lies (y for a horizontal scale,
    // x for a vertical one); the numbers go there. Scale, ticks and numbers stay in room.
    void DrawHorizontalScale(CDC* pDC, int x, int y, int nInside, const CRoom& room);
    void DrawVerticalScale(CDC* pDC, int x, int y, int nInside, const CRoom& room);
    void DrawTitle(CDC* pDC, int x, int y);

    CCardLayout m_layout;
    EFaces m_eFaces = EFaces::Front;
    CCardLayout m_backLayout;
    // While the page drawn is the back.
    bool m_bBack = false;
};
