// An accelerator table as data (res/data/menus/<id>.accel.json): keys of a window that send
// commands. Whether a command may run is the receiver's decision, so a disabled one sends nothing.
#pragma once

#include <QByteArray>
#include <QKeySequence>
#include <QString>
#include <functional>
#include <vector>

class QShortcut;
class QWidget;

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

    // Binds the keys to pWindow; each key calls fnCommand with its command id.
    void Install(QWidget* pWindow, std::function<void(int)> fnCommand);
    // Print preview turns the keys off.
    void SetEnabled(bool bEnabled);

private:
    std::vector<CEntry> m_entries;
    std::vector<QShortcut*> m_shortcuts;
};
