// The profile's schema: one name for each key of a section, defaults in the form the file holds.
#include "settings/ProfileKeys.h"
#include "settings/ColorProfile.h"
#include "settings/ItemNames.h"
#include "settings/LeadingInt.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace ProfileKeys;

namespace {

// Keys that share a form name one value twice when they meet in a section.
void ExpectDistinct(const std::vector<const CKey*>& keys, const char* pszWhat) {
    QSet<QString> seen;
    for (const CKey* pKey : keys) {
        const QString strPlace =
            QString::number(int(pKey->eSection)) + QLatin1Char('/') + pKey->strName.toLower();
        EXPECT_FALSE(seen.contains(strPlace)) << pszWhat << " " << qPrintable(pKey->strName);
        seen.insert(strPlace);
    }
}

} // namespace

TEST(ProfileKeys, EachKeyOfASectionHasItsOwnName) {
    ExpectDistinct(WholeKeys(), "whole");
    ExpectDistinct(ItemKeys(), "item");
    ExpectDistinct(LineKeys(), "line");
    ExpectDistinct(PictureKeys(), "picture");
    // An item's key never reads as a whole key of the title: no item is named like one.
    for (const QString& strItem : ItemNames()) {
        for (const CKey* pItemKey : ItemKeys()) {
            for (const CKey* pKey : WholeKeys())
                EXPECT_NE(pItemKey->ForItem(strItem).toLower(), pKey->strName.toLower());
        }
    }
}

TEST(ProfileKeys, NumbersDefaultToNumbersAndColoursToTheirText) {
    for (const auto* pList : {&WholeKeys(), &ItemKeys(), &LineKeys(), &PictureKeys()}) {
        for (const CKey* pKey : *pList) {
            if (pKey->eType == EType::Number || pKey->eType == EType::Int) {
                // GapLR's default is the title's Gap: the empty text stands for it.
                if (pKey == &kGapLRKey)
                    EXPECT_TRUE(pKey->strDefault.isEmpty());
                else
                    EXPECT_EQ(QString::number(pKey->DefaultNumber()), pKey->strDefault)
                        << qPrintable(pKey->strName);
            }
        }
    }
    EXPECT_EQ(CColorProfile::FormatColor(RGB(255, 0, 0)), kGuideColorKey.strDefault);
    EXPECT_EQ(CColorProfile::FormatColor(RGB(0, 0, 0)), kLineColorKey.strDefault);
}

TEST(ProfileKeys, SectionsAndFormsName) {
    EXPECT_EQ(kColumnKey.Section("Shop"), "Option");
    EXPECT_EQ(kTransparentKey.Section("Shop"), "PrintMode");
    EXPECT_EQ(kGapKey.Section("Shop"), "Shop");
    EXPECT_EQ(kItemXKey.ForItem("氏名1"), "氏名1xpos");
    EXPECT_EQ(kItemTextKey.ForItem("氏名1"), "氏名1");
    EXPECT_EQ(kLineColorKey.ForLine(3), "Line3Col");
    EXPECT_EQ(kLineWidthKey.ForLine(1), "Line1Width");
    EXPECT_EQ(kPictureFileKey.ForPicture(1), "Picture1");
    EXPECT_EQ(kPictureYKey.ForPicture(2), "Picture2ypos");
    EXPECT_EQ(kPictureOverKey.ForPicture(3), "Picture3Over");
}

TEST(ItemNames, FifteenDistinctNamesTheSerialFirst) {
    const auto& names = ItemNames();
    EXPECT_EQ(SerialItemName(), "シリアル");
    EXPECT_EQ(names[0], SerialItemName());
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), ITEM_COUNT);
}
