/*
 * Computes where cards lie on the sheet and fills a title with its starting values. The
 * constructor gives items[i] the i-th name of ItemNames(); both FindItem overloads search by those
 * names, while IsNumbered goes by position 0.
 */
#include "settings/CardDesign.h"

#include "settings/FontProfile.h"
#include "settings/ProfileKeys.h"

#include <utility>

std::int64_t CardLeftX(const CCardLayout& layout, std::int64_t nColumn) {
    // Column 1 of the default layout starts at 10 + 5 + 1 * (358 + 10) = 383.
    return std::int64_t(layout.nLeft) + 5 + nColumn * (std::int64_t(layout.nWidth) + layout.nGapLR);
}

std::int64_t CardTopY(const CCardLayout& layout, std::int64_t nRow) {
    return -std::int64_t(layout.nTop) + 5 - nRow * (std::int64_t(layout.nHeight) + layout.nGap);
}

CTitleDesign::CTitleDesign() : strName(ProfileKeys::kDefaultTitle) {
    for (size_t i = 0; i < items.size(); ++i) {
        items[i].strName = ItemNames()[i];
        // The font an item has while the profile names none.
        items[i].bFont = true;
        CFontProfile::ParseFont(ProfileKeys::kItemFontKey.strDefault, &items[i].lf,
                                &items[i].color);
        items[i].lf.lfFaceName = ProfileKeys::kItemFontFaceKey.strDefault;
    }
}

const CItemDesign* CTitleDesign::FindItem(const QString& strItem) const {
    for (const CItemDesign& item : items) {
        if (item.strName == strItem)
            return &item;
    }
    return nullptr;
}

CItemDesign* CTitleDesign::FindItem(const QString& strItem) {
    // as_const selects the const overload; without it this function would call itself without end.
    return const_cast<CItemDesign*>(std::as_const(*this).FindItem(strItem));
}

bool CTitleDesign::IsNumbered() const {
    return items[0].strText.contains(QStringLiteral("%i"));
}

CCardDesign::CCardDesign() = default;
