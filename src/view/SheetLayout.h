// Arithmetic of the card grid: which of a row of evenly spaced positions fall in a range.
#pragma once

#include <cstdint>

struct CIndexRange {
    std::int64_t nFirst = 0;
    std::int64_t nLast = -1; // empty when nLast < nFirst
    bool IsEmpty() const { return nLast < nFirst; }
};

// The indices i in [0, nCount) with nLo <= nBase + i * nStep <= nHi.
CIndexRange VisibleRange(std::int64_t nBase, std::int64_t nStep, std::int64_t nCount,
                         std::int64_t nLo, std::int64_t nHi);

// Advances a serial counter over nCards numbered cards, as drawing them one by one would: each
// card takes the next number while the counter has not passed nMax.
std::int64_t AdvanceSerial(std::int64_t nSerial, std::int64_t nMax, std::int64_t nCards);
