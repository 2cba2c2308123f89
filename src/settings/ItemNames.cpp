/*
 * Keeps the item names in a table built on first use and answers by exact comparison whether a
 * name is in it. The serial item is whatever stands first, so the table's order carries meaning.
 */
#include "settings/ItemNames.h"

#include <algorithm>

const std::array<QString, ITEM_COUNT>& ItemNames() {
    static const std::array<QString, ITEM_COUNT> s_names = {
        QStringLiteral("シリアル"), QStringLiteral("氏名1"),   QStringLiteral("氏名2"),
        QStringLiteral("肩書き1"),  QStringLiteral("肩書き2"), QStringLiteral("住所1"),
        QStringLiteral("住所2"),    QStringLiteral("電話"),    QStringLiteral("携帯電話"),
        QStringLiteral("PHS"),      QStringLiteral("その他1"), QStringLiteral("その他2"),
        QStringLiteral("FAX"),      QStringLiteral("Email"),   QStringLiteral("HomePage"),
    };
    return s_names;
}

const QString& SerialItemName() {
    return ItemNames()[0];
}

const QString& BackItemPrefix() {
    static const QString s_strPrefix = QStringLiteral("裏:");
    return s_strPrefix;
}

bool IsItemName(const QString& strName) {
    const auto& names = ItemNames();
    return std::find(names.begin(), names.end(), strName) != names.end();
}

// The prefix comes off once and the rest must be a plain item name, so the prefix alone or written
// twice is refused.
bool IsBackItemName(const QString& strName) {
    return strName.startsWith(BackItemPrefix()) && IsItemName(strName.mid(BackItemPrefix().size()));
}
