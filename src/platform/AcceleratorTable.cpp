/*
 * Reads key-to-command pairs from a JSON resource and puts them on the shared command actions as
 * shortcuts. Loading and parsing touch only the entry list and no action. Install remembers the
 * action set and applies the keys; after that, SetEnabled clears or restores them from the same
 * entries.
 */
#include "platform/AcceleratorTable.h"

#include "platform/CommandActions.h"
#include "res/Resource.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <map>

bool CAcceleratorTable::Load(int nIDResource, QString* pError) {
    const QByteArray json = LoadResData(QStringLiteral("menus/%1.accel.json").arg(nIDResource));
    if (json.isEmpty()) {
        *pError = QStringLiteral("accelerator table %1 is missing").arg(nIDResource);
        return false;
    }
    return Parse(json, pError);
}

bool CAcceleratorTable::Parse(const QByteArray& json, QString* pError) {
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError) {
        *pError = err.errorString();
        return false;
    }
    std::vector<CEntry> entries;
    for (const QJsonValue& value : doc.object().value(QStringLiteral("accelerators")).toArray()) {
        const QJsonObject item = value.toObject();
        const QString strKey = item.value(QStringLiteral("key")).toString();
        const QKeySequence key = QKeySequence::fromString(strKey, QKeySequence::PortableText);
        const int nID = item.value(QStringLiteral("id")).toInt();
        // One entry is one key stroke for one command: "Ctrl+K, Ctrl+C" has a count of 2 and is
        // refused. A missing or non-numeric id reads as 0 and fails too.
        if (key.isEmpty() || key.count() != 1 || nID <= 0) {
            *pError = QStringLiteral("bad accelerator \"%1\"").arg(strKey);
            return false;
        }
        entries.push_back({key, nID});
    }
    if (entries.empty()) {
        *pError = QStringLiteral("the accelerator table is empty");
        return false;
    }
    // Replaced only after the last entry has passed, so a failed parse keeps the former table.
    m_entries = std::move(entries);
    return true;
}

void CAcceleratorTable::Install(CCommandActions* pActions) {
    m_pActions = pActions;
    SetShortcuts(true);
}

void CAcceleratorTable::SetEnabled(bool bEnabled) {
    SetShortcuts(bEnabled);
}

void CAcceleratorTable::SetShortcuts(bool bOn) {
    if (!m_pActions)
        return;
    // setShortcuts replaces an action's whole list, so a command's keys are gathered first; set
    // one by one, only the last would remain.
    std::map<int, QList<QKeySequence>> keys;
    for (const CEntry& entry : m_entries)
        keys[entry.nID].append(entry.key);
    for (const auto& [nID, list] : keys)
        m_pActions->GetAction(nID)->setShortcuts(bOn ? list : QList<QKeySequence>());
}
