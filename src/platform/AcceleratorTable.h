// An accelerator table as data (res/data/menus/<id>.accel.json): keys of a window that send
// commands. The keys become the shortcuts of the commands' shared actions, so a disabled
// command's key sends nothing.
#pragma once

#include <QByteArray>
#include <QKeySequence>
#include <QString>
#include <vector>

class CCommandActions;

class CAcceleratorTable {
public:
    struct CEntry {
        QKeySequence key;
        int nID;
    };

    // Reads table nIDResource; false with the reason when missing or malformed.
    bool Load(int nIDResource, QString* pError);
    bool Parse(const QByteArray& json, QString* pError);
    const std::vector<CEntry>& Entries() const { return m_entries; }

    // Gives each command's action the table's keys for it, in the table's order.
    void Install(CCommandActions* pActions);
    // Print preview takes the keys away.
    void SetEnabled(bool bEnabled);

private:
    void SetShortcuts(bool bOn);

    std::vector<CEntry> m_entries;
    CCommandActions* m_pActions = nullptr;
};
