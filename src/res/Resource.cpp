/*
 * Looks up strings by number and reads data files, both from the Qt resources under ":/res/". The
 * string files are merged into one table on the first lookup, and later lookups use that table.
 */
#include "res/Resource.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QHash<int, QString>& StringTable() {
    static const QHash<int, QString> s_table = [] {
        QHash<int, QString> table;
        const QDir dir(QStringLiteral(":/res/strings"));
        for (const QString& strName : dir.entryList({QStringLiteral("*.json")}, QDir::Files)) {
            QFile file(dir.filePath(strName));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            // Malformed JSON gives an empty object, so such a file adds no entries.
            const QJsonObject obj = QJsonDocument::fromJson(file.readAll()).object();
            for (auto it = obj.begin(); it != obj.end(); ++it)
                table.insert(it.key().toInt(), it.value().toString());
        }
        return table;
    }();
    return s_table;
}

} // namespace

QString LoadResString(int nId) {
    return StringTable().value(nId);
}

// Tells a missing entry from one whose text is empty, which LoadResString returns alike.
bool HasResString(int nId) {
    return StringTable().contains(nId);
}

QByteArray LoadResData(const QString& strPath) {
    QFile file(QStringLiteral(":/res/") + strPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
