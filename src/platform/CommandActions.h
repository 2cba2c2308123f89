// The frame's commands as Qt actions: one QAction per command id, shared by the menu bar, the
// toolbar, the right-button menu and the accelerator keys, so that one enabled state serves them
// all. Qt never delivers a disabled action, whether it is chosen in a menu, clicked on a bar or
// reached through its shortcut.
#pragma once

#include <QObject>
#include <map>
#include <vector>

class QAction;
class QWidget;

class CCommandActions : public QObject {
    Q_OBJECT
public:
    // The actions are children of pWindow and added to it, so that their shortcuts work while it
    // is the active window, also for keys that no menu item or button shows.
    explicit CCommandActions(QWidget* pWindow);

    // The action of command nID, made on first use; its data is nID.
    QAction* GetAction(int nID);
    // The action of nID, or null when none was made.
    QAction* FindAction(int nID) const;
    // Every action, in the order of their command ids.
    std::vector<QAction*> GetActions() const;

Q_SIGNALS:
    // The action of nID was triggered: a menu item, a toolbar button or a key.
    void commandTriggered(int nID);

private:
    QWidget* m_pWindow;
    std::map<int, QAction*> m_actions;
};
