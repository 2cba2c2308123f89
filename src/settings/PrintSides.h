// Which faces of the cards a job prints, and how the sheet is turned between them. The text
// form is what the program's settings ("Settings"/"PrintSides") and zarvok-print's --sides keep.
#pragma once

#include <QString>

enum class ESides {
    Front,  // the fronts only: the job of a card without a back
    Back,   // the backs only, for paper whose fronts are printed
    Duplex, // front and back pages alternate, for a two-sided printer
    Manual  // all fronts, then (after the user turns the stack) all backs
};
// The edge the sheet turns about between its faces.
enum class EFlip { LongEdge, ShortEdge };

struct CPrintSides {
    ESides eSides = ESides::Front;
    EFlip eFlip = EFlip::LongEdge;
    bool operator==(const CPrintSides&) const = default;
};

// "front", "back", "duplex-long", "duplex-short", "manual-long", "manual-short"; "back" also
// takes "back-short" for a back turned about the short edge.
QString PrintSidesKey(const CPrintSides& sides);
// False, leaving *pSides alone, for a text that is none of those.
bool ParsePrintSides(const QString& strKey, CPrintSides* pSides);
