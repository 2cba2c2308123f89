// A page that shows where the printer puts the cards: each card's outline and, at every card
// corner, two millimetre scales crossing the corner. Printed on the card stock, the number on a
// scale that meets the stock's perforation is how far the printed corner lies from it, in mm,
// right and down positive.
#pragma once

#include "gdi/View.h"
#include "view/SheetLayout.h"

#include <QString>

class CAlignmentSheet : public CView {
public:
    // A width or height of 0 gives the standard 358 x 216 card, as on the sheet.
    explicit CAlignmentSheet(const CCardLayout& layout);

    const CCardLayout& GetLayout() const { return m_layout; }

    bool OnPreparePrinting(CPrintInfo* pInfo) override;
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
};
