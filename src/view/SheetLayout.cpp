#include "view/SheetLayout.h"

namespace {
// Floor and ceiling of a / b for b > 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && (a < 0))
        --q;
    return q;
}
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
    return -FloorDiv(-a, b);
}
} // namespace

CIndexRange VisibleRange(std::int64_t nBase, std::int64_t nStep, std::int64_t nCount,
                         std::int64_t nLo, std::int64_t nHi) {
    CIndexRange range;
    if (nCount <= 0 || nLo > nHi)
        return range;
    if (nStep == 0) {
        if (nBase >= nLo && nBase <= nHi) {
            range.nFirst = 0;
            range.nLast = nCount - 1;
        }
        return range;
    }
    if (nStep < 0) {
        // Mirror the axis: -x runs forward with step -nStep.
        return VisibleRange(-nBase, -nStep, nCount, -nHi, -nLo);
    }
    range.nFirst = CeilDiv(nLo - nBase, nStep);
    range.nLast = FloorDiv(nHi - nBase, nStep);
    if (range.nFirst < 0)
        range.nFirst = 0;
    if (range.nLast > nCount - 1)
        range.nLast = nCount - 1;
    return range;
}

std::int64_t AdvanceSerial(std::int64_t nSerial, std::int64_t nMax, std::int64_t nCards) {
    if (nCards <= 0 || nSerial > nMax)
        return nSerial;
    const std::int64_t nNext = nSerial + nCards;
    return nNext > nMax + 1 ? nMax + 1 : nNext;
}
