/*
 * Checks the conversion between stored lengths, in hundredths of an inch, and the hundredths of a
 * centimetre a user may see and type. A CLengthUnit made with true works in centimetres, and a
 * default one leaves the numbers in inches. Show turns a stored length into text and Read turns
 * typed text back, telling also whether the typed number survives the trip unchanged. The stored
 * unit is the coarser one, so each stored length comes back from its centimetres, but not each
 * typed number does.
 */
#include "settings/LengthUnit.h"

#include <gtest/gtest.h>

namespace {

using R = CLengthUnit::ERead;

// The number is divided by 2.54 and rounded: 910 gives 358.27 and so 358, and 909 gives 357.87,
// also 358. Negative lengths mirror the positive ones.
TEST(LengthUnit, CentimetresConvertToTheNearestHundredthOfAnInch) {
    const struct {
        qint64 nCenti;
        qint64 nStored;
    } kRows[] = {
        {0, 0},     {1, 0},     {2, 1},       {127, 50},      {254, 100},
        {910, 358}, {550, 217}, {909, 358},   {549, 216},     {-910, -358},
        {-1, 0},    {-2, -1},   {2540, 1000}, {83225, 32766}, {83228, 32767},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.nCenti);
        EXPECT_EQ(CLengthUnit::CentiToStored(row.nCenti), row.nStored);
    }
}

// Halves round away from zero: 25 is 63.5 and shows as 64, and -25 as -64. Millimetres are worked
// out from the stored length and not from the rounded centimetres, so 25 gives 6.35 and not 6.40.
TEST(LengthUnit, StoredLengthsShowAsTheNearestHundredthOfACentimetre) {
    const struct {
        int nStored;
        const char* pszCenti;
        const char* pszMm;
    } kRows[] = {
        {0, "0", "0.00"},
        {1, "3", "0.25"},
        {10, "25", "2.54"},
        {25, "64", "6.35"},
        {100, "254", "25.40"},
        {216, "549", "54.86"},
        {217, "551", "55.12"},
        {358, "909", "90.93"},
        {-358, "-909", "-90.93"},
        {-25, "-64", "-6.35"},
        {32767, "83228", "8322.82"},
    };
    const CLengthUnit centi(true);
    const CLengthUnit inch;
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.nStored);
        EXPECT_EQ(centi.Show(row.nStored), row.pszCenti);
        EXPECT_EQ(inch.Show(row.nStored), QString::number(row.nStored));
        EXPECT_EQ(CLengthUnit::Millimetres(row.nStored), row.pszMm);
    }
}

// This holds because rounding is off by at most 0.5 of a hundredth of a centimetre, about 0.2 of a
// stored unit, which is too little to reach the next one.
TEST(LengthUnit, EveryStoredLengthComesBackFromItsCentimetres) {
    const CLengthUnit centi(true);
    for (int n = -CLengthUnit::kMaxStored; n <= CLengthUnit::kMaxStored; ++n) {
        int nBack = -1;
        bool bExact = false;
        ASSERT_EQ(centi.Read(centi.Show(n), &nBack, &bExact), R::Ok) << n;
        ASSERT_EQ(nBack, n);
        ASSERT_TRUE(bExact) << n;
    }
}

// Full-width digits, signs and spaces read like ASCII ones. bExact means that the stored length
// shows as the number typed: 910 is stored as 358, which shows as 909, so it is not exact. The
// limit applies after converting: 83228 gives 32767 and fits, 83230 gives 32768 and does not.
// Stray characters count before size, so a huge number followed by x is NotANumber.
TEST(LengthUnit, TypedTextsRead) {
    const struct {
        const char* pszTyped;
        R eRead;
        int nStored;
        bool bExact;
    } kRows[] = {
        {"910", R::Ok, 358, false},
        {"550", R::Ok, 217, false},
        {"909", R::Ok, 358, true},
        {"９１０", R::Ok, 358, false},
        {"　９１０ ", R::Ok, 358, false},
        {" 254\t", R::Ok, 100, true},
        {"+254", R::Ok, 100, true},
        {"－２５４", R::Ok, -100, true},
        {"-254", R::Ok, -100, true},
        {"-1", R::Ok, -1, false},
        {"-0", R::Ok, 0, true},
        {"0", R::Ok, 0, true},
        {"007", R::Ok, 3, false},
        {"", R::Empty, 0, false},
        {"   ", R::Empty, 0, false},
        {"　", R::Empty, 0, false},
        {"-", R::NotANumber, 0, false},
        {"abc", R::NotANumber, 0, false},
        {"91mm", R::NotANumber, 0, false},
        {"9 1", R::NotANumber, 0, false},
        {"9.1", R::NotANumber, 0, false},
        {"--9", R::NotANumber, 0, false},
        {"٣", R::NotANumber, 0, false}, // a digit, but not one a Japanese keyboard types
        {"83228", R::Ok, 32767, true},
        {"83230", R::TooLarge, 0, false},
        {"-83230", R::TooLarge, 0, false},
        {"99999999999999999999", R::TooLarge, 0, false},
        {"99999999999999999999x", R::NotANumber, 0, false},
    };
    const CLengthUnit centi(true);
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.pszTyped);
        int nStored = 0;
        bool bExact = false;
        ASSERT_EQ(centi.Read(QString::fromUtf8(row.pszTyped), &nStored, &bExact), row.eRead);
        // The other rows hold fillers for the length and the flag, so these are compared for Ok
        // alone.
        if (row.eRead == R::Ok) {
            EXPECT_EQ(nStored, row.nStored);
            EXPECT_EQ(bExact, row.bExact);
        }
    }
}

// The limit is the same 32767, here applied to the number as typed.
TEST(LengthUnit, InchesReadTheSameDigitsWithoutConverting) {
    const CLengthUnit inch;
    int nStored = 0;
    bool bExact = false;
    ASSERT_EQ(inch.Read(QStringLiteral("３５８"), &nStored, &bExact), R::Ok);
    EXPECT_EQ(nStored, 358);
    EXPECT_TRUE(bExact);
    EXPECT_EQ(inch.Read(QStringLiteral("32768"), &nStored), R::TooLarge);
}

// Text that does not read as a number passes through unchanged, so half-typed input survives a
// change of unit. The two calls go opposite ways: 910 as centimetres is stored as 358, while 910
// as a stored length shows as 2311.
TEST(LengthUnit, TextsPassBetweenTheUnitsAndInchesKeepWhatWasTyped) {
    const struct {
        const char* pszText;
        const char* pszStoredFromCenti; // StoredText in centimetres
        const char* pszShownInCenti;    // ShownText of the text as stored
    } kRows[] = {
        {"910", "358", "2311"}, {" 358", "141", "909"},    {"abc", "abc", "abc"},
        {"", "", ""},           {"９１０", "358", "2311"}, {"-", "-", "-"},
    };
    const CLengthUnit centi(true);
    const CLengthUnit inch;
    for (const auto& row : kRows) {
        SCOPED_TRACE(row.pszText);
        const QString str = QString::fromUtf8(row.pszText);
        EXPECT_EQ(centi.StoredText(str), QString::fromUtf8(row.pszStoredFromCenti));
        EXPECT_EQ(centi.ShownText(str), QString::fromUtf8(row.pszShownInCenti));
        // In inches even the leading space and the full-width digits stay.
        EXPECT_EQ(inch.StoredText(str), str);
        EXPECT_EQ(inch.ShownText(str), str);
    }
}

// Read calls a blank text Empty and a lone sign NotANumber, but typing on can make either a
// number. "--" and "1-" can't become one that way, so they are not unfinished.
TEST(LengthUnit, UnfinishedTextsAreBlankOrASignAlone) {
    for (const char* psz : {"", " ", "-", " - ", "－", "+", "＋", "　"})
        EXPECT_TRUE(CLengthUnit::IsUnfinished(QString::fromUtf8(psz))) << psz;
    for (const char* psz : {"0", "-1", "a", "--", "1-"})
        EXPECT_FALSE(CLengthUnit::IsUnfinished(QString::fromUtf8(psz))) << psz;
}

} // namespace
