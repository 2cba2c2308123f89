// What of the sheet lies under a point of the view: which card, which title it shows and which
// of its elements (a text item, a decoration line or one of its ends, a picture, the QR code),
// with each element's box as the sheet draws it. Points are logical (MM_LOENGLISH, y up).
#pragma once

#include "settings/CardDesign.h"
#include "wintypes/WinTypes.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

class CDC;

enum class EHitKind { None, Item, Line, Picture, Code };
// A line is taken whole or by one of its ends.
enum class EHitPart { Whole, Start, End };

struct CCardHit {
    EHitKind eKind = EHitKind::None;
    EHitPart ePart = EHitPart::Whole;
    std::int64_t nRow = -1;
    std::int64_t nColumn = -1;
    // The card shows the second column's title.
    bool bSecond = false;
    // Into the title's items, lines, pictures or codes.
    int nIndex = -1;
    bool IsCard() const { return nRow >= 0; }
    bool operator==(const CCardHit&) const = default;
};

class CCardHitTest {
public:
    // pDC measures the texts (only their fonts matter, so any device gives the same boxes).
    CCardHitTest(const CCardDesign& design, bool bSingleCard, CDC* pDC);
    // What an item's text is on the card at nPosition (row by row from 0): a list's person's,
    // say; the title's without one.
    using TextSource = std::function<QString(std::int64_t nPosition, const CItemDesign&)>;
    void SetTextSource(TextSource fnText) { m_fnText = std::move(fnText); }
    QString TextOf(const CCardHit& card, const CItemDesign& item) const;
    // The number of the first numbered card shown (the page's); the title's Initial unless set.
    void SetSerialBase(std::int64_t nBase) { m_nSerialBase = nBase; }

    // The card under pt, or a hit that is no card (the margins, a gap).
    CCardHit CardAt(const CPoint& pt) const;
    // The topmost element under pt, within nSlop logical units of a line or an end; a hit with
    // EHitKind::None on a card but no element.
    CCardHit HitTest(const CPoint& pt, int nSlop) const;

    // The title card (nRow, nColumn) shows, and its top-left corner.
    const CTitleDesign& TitleOf(const CCardHit& hit) const;
    CPoint CardOrigin(std::int64_t nRow, std::int64_t nColumn) const;
    // The element's box on its card (for a line, the box of its ends); empty for no element.
    CRect ElementRect(const CCardHit& hit) const;
    // Item nIndex's box on the card, as the sheet places its text: the text's cell from its
    // top-left corner; empty when the item draws nothing there.
    CRect ItemRect(const CCardHit& card, int nIndex) const;
    // The number the card's serial item shows on the screen, counted as the paint counts the
    // numbered cards before it; -1 when the title's serial item takes none.
    std::int64_t CardSerial(const CCardHit& card) const;

private:
    CCardHit HitOnCard(const CCardHit& card, const CPoint& pt, int nSlop) const;

    const CCardDesign& m_design;
    bool m_bSingleCard;
    CDC* m_pDC;
    TextSource m_fnText;
    std::optional<std::int64_t> m_nSerialBase;
};
