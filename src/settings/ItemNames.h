// The fifteen text items of a card, in their one order: the order they are drawn in, the
// merge list's columns are matched in, and the item dialog lists (sorted) from. Each name is
// also the item's profile key.
#pragma once

#include <QString>
#include <array>

inline constexpr int ITEM_COUNT = 15;

// "シリアル" first: it is the serial-number item.
const std::array<QString, ITEM_COUNT>& ItemNames();
const QString& SerialItemName();
// "裏:": a merge list's column "裏:氏名1" gives the item 氏名1 of the cards' backs.
const QString& BackItemPrefix();
// Whether strName is one of the fifteen items, or one with the back's prefix.
bool IsItemName(const QString& strName);
bool IsBackItemName(const QString& strName);
