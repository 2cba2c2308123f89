// The fifteen text items of a card, in drawing order; each name is also the item's profile key.
#pragma once

#include <QString>
#include <array>

inline constexpr int ITEM_COUNT = 15;

// "シリアル" first: it is the serial-number item.
const std::array<QString, ITEM_COUNT>& ItemNames();
const QString& SerialItemName();
