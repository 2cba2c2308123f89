#include "view/SheetLayout.h"

#include <gtest/gtest.h>

namespace {

// Brute force over the same positions.
CIndexRange Slow(std::int64_t nBase, std::int64_t nStep, std::int64_t nCount, std::int64_t nLo,
                 std::int64_t nHi) {
    CIndexRange range;
    bool bAny = false;
    for (std::int64_t i = 0; i < nCount; ++i) {
        const std::int64_t v = nBase + i * nStep;
        if (v < nLo || v > nHi)
            continue;
        if (!bAny)
            range.nFirst = i;
        range.nLast = i;
        bAny = true;
    }
    return bAny ? range : CIndexRange{};
}

TEST(SheetLayoutTest, VisibleRangeAgreesWithBruteForce) {
    for (int nBase : {-37, 0, 15, 1000})
        for (int nStep : {-368, -7, -1, 0, 1, 3, 368})
            for (int nCount : {0, 1, 5, 40})
                for (auto [nLo, nHi] : {std::pair{-500, 500}, {0, 0}, {14, 16}, {600, -600}}) {
                    const CIndexRange a = VisibleRange(nBase, nStep, nCount, nLo, nHi);
                    const CIndexRange b = Slow(nBase, nStep, nCount, nLo, nHi);
                    ASSERT_EQ(a.IsEmpty(), b.IsEmpty())
                        << nBase << " " << nStep << " " << nCount << " " << nLo << " " << nHi;
                    if (!a.IsEmpty()) {
                        EXPECT_EQ(a.nFirst, b.nFirst);
                        EXPECT_EQ(a.nLast, b.nLast);
                    }
                }
}

TEST(SheetLayoutTest, AdvanceSerialStopsPastMax) {
    EXPECT_EQ(AdvanceSerial(1, 100, 8), 9);
    EXPECT_EQ(AdvanceSerial(9, 10, 8), 11);
    EXPECT_EQ(AdvanceSerial(11, 10, 8), 11);
    EXPECT_EQ(AdvanceSerial(5, 3, 0), 5);
    EXPECT_EQ(AdvanceSerial(-32768, 32767, std::int64_t(32767) * 32767), 32768);
}

} // namespace
