// Editing on the card: the element the user picked on the sheet (a text item, a decoration line
// or one of its ends, a picture, the QR code), moving it by the mouse or the arrow keys, and its
// frame on the screen. Every card of the title shows the move; the profile is written once per
// drag and once per key, the keys of the element that change in one write.
#pragma once

#include "view/CardHitTest.h"

#include <QPointF>
#include <QString>
#include <utility>
#include <vector>

class CDC;
class CProfileStore;

class CCardEditor {
public:
    // The element's places in the profile's units (right and down from the card's corner): an
    // item's, picture's or code's corner, or a line's two ends (one for a line's end).
    struct CPlace {
        int nCount = 0;
        int x[2] = {0, 0};
        int y[2] = {0, 0};
        bool operator==(const CPlace& o) const {
            return nCount == o.nCount && x[0] == o.x[0] && y[0] == o.y[0] && x[1] == o.x[1] &&
                   y[1] == o.y[1];
        }
    };
    enum class EMove { Moved, Clamped, Stopped, Nothing };

    // The texts the cards show, for the items' boxes; the title's without one.
    // The texts and the first number of the cards as the screen shows them.
    void SetSheetSource(CCardHitTest::TextSource fnText,
                        std::function<std::int64_t()> fnSerialBase) {
        m_fnText = std::move(fnText);
        m_fnSerialBase = std::move(fnSerialBase);
    }

    // Picks the element under ptLogical (view units, y up) on the sheet the design draws, and
    // gets ready to drag it; false when there is none, and the selection is cleared.
    bool Select(const CCardDesign& design, bool bSingleCard, CDC* pDC, const QPointF& ptLogical,
                int nSlop, CProfileStore& profile);
    void Clear();
    bool HasSelection() const { return m_hit.eKind != EHitKind::None; }
    const CCardHit& GetHit() const { return m_hit; }
    // The section the selection is written to, and its element's name as the user reads it.
    const QString& GetTitle() const { return m_strTitle; }
    QString GetName() const;
    // The item's name for an item, else empty; the line's number (1 to 3) for a line, else 0.
    QString GetItemName() const;
    int GetLineNumber() const;

    // How far the pointer must go before the element follows it, in logical units, so that a
    // click that shakes a little moves nothing.
    void SetDragThreshold(double dUnits) { m_dDragThreshold = dUnits; }
    // While the button is down: the element follows the pointer, kept on the card.
    bool IsDragging() const { return m_bDragging; }
    EMove DragTo(const QPointF& ptLogical);
    // The button is up: writes the moved places, if they moved. False when the write failed.
    bool EndDrag(CProfileStore& profile, bool* pbWritten);
    // Stops a drag without writing; the selection stays.
    void CancelDrag();

    // One arrow key: nRight and nDown are -1, 0 or 1. By one unit, or ten with bLarge; in
    // centimetre mode by 0.1 mm, or 1 mm with bLarge, the rest carried to the next key.
    // Stops at the card's edge (EMove::Stopped when it could not move all the way).
    EMove Nudge(const CCardDesign& design, int nRight, int nDown, bool bLarge, bool bCenti,
                CProfileStore& profile);

    // The selection's places now (the drag's while dragging), for the status bar.
    CPlace GetPlace() const { return m_bDragging ? m_placeDrag : m_place; }
    // The design as the drag shows it: the title's element at the dragged places.
    void ApplyDrag(CCardDesign* pDesign) const;
    // The frame and handles, on the screen only; nPixel is one pixel in logical units.
    void Draw(CDC* pDC, const CCardDesign& design, bool bSingleCard, double dPixel) const;

    // The pure part, for tests: moves every place by (dx, dy) but no place off [0, nWidth] ×
    // [0, nHeight] (one already off stays where it is); *pbClamped when it could not go all the
    // way.
    static CPlace MovePlace(const CPlace& place, int dx, int dy, int nWidth, int nHeight,
                            bool* pbClamped);
    // The profile's keys and values of the places that differ from before.
    std::vector<std::pair<QString, QString>> ChangedEntries(const CPlace& before,
                                                            const CPlace& after) const;
    // Units for nTenths tenths of a millimetre, to the nearest.
    static int TenthsOfMmToUnits(int nTenths);

private:
    // The element's places in the design; false when the title no longer has it.
    bool ReadPlace(const CCardDesign& design, CPlace* pPlace) const;
    const CTitleDesign* FindTitle(const CCardDesign& design) const;
    void WritePlace(CTitleDesign* pTitle, const CPlace& place) const;

    CCardHitTest::TextSource m_fnText;
    std::function<std::int64_t()> m_fnSerialBase;
    void SetUp(CCardHitTest* pHitTest) const;
    CCardHit m_hit;
    QString m_strTitle;
    // A picture's number in its keys (Picture1 …).
    int m_nPictureKey = 0;
    int m_nCardWidth = 0;
    int m_nCardHeight = 0;
    CPlace m_place;
    bool m_bDragging = false;
    // Set once the pointer has gone past the threshold.
    bool m_bDragMoved = false;
    double m_dDragThreshold = 0;
    QPointF m_ptDragStart;
    CPlace m_placeDrag;
    // Centimetre keys carried since the last written place: tenths of a millimetre, and the
    // units they have moved by.
    int m_nTenthsX = 0;
    int m_nTenthsY = 0;
};
