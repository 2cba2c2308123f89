// What a command's update handler decides for the menu item, toolbar button or accelerator that
// sends it: enabled, checked, its text.
#pragma once

#include <QString>

class QAction;

class CCmdUI {
public:
    explicit CCmdUI(int nID) : m_nID(nID) {}

    void Enable(bool bOn = true) {
        m_bEnabled = bOn;
        m_bEnableChanged = true;
    }
    // 0 clear, 1 checked.
    void SetCheck(int nCheck = 1) {
        m_nCheck = nCheck;
        m_bCheckChanged = true;
    }
    void SetText(const QString& strText) {
        m_strText = strText;
        m_bTextChanged = true;
    }

    // Puts the state on an action; what no handler set stays as it was.
    void ApplyTo(QAction* pAction) const;

    const int m_nID;
    bool m_bEnabled = true;
    bool m_bEnableChanged = false;
    int m_nCheck = 0;
    bool m_bCheckChanged = false;
    QString m_strText;
    bool m_bTextChanged = false;
};
