#include "platform/CommandActions.h"

#include <QAction>
#include <QWidget>

CCommandActions::CCommandActions(QWidget* pWindow) : QObject(pWindow), m_pWindow(pWindow) {}

QAction* CCommandActions::GetAction(int nID) {
    if (QAction* pAction = FindAction(nID))
        return pAction;
    auto* pAction = new QAction(m_pWindow);
    pAction->setData(nID);
    // The toolbar's image stays on the bar, and a menu shows the key text its resource gives,
    // never the shortcut Qt would add to a text without one (the right-button menu's 印刷).
    pAction->setIconVisibleInMenu(false);
    pAction->setShortcutVisibleInContextMenu(false);
    connect(pAction, &QAction::triggered, this, [this, nID] { Q_EMIT commandTriggered(nID); });
    m_pWindow->addAction(pAction);
    m_actions.emplace(nID, pAction);
    return pAction;
}

QAction* CCommandActions::FindAction(int nID) const {
    const auto it = m_actions.find(nID);
    return it == m_actions.end() ? nullptr : it->second;
}

std::vector<QAction*> CCommandActions::GetActions() const {
    std::vector<QAction*> actions;
    actions.reserve(m_actions.size());
    for (const auto& entry : m_actions)
        actions.push_back(entry.second);
    return actions;
}
