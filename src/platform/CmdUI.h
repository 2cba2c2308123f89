// What a command's update handler decides for the menu item, toolbar button or accelerator that
// sends it: enabled, checked, its text, its prompt.
#pragma once

#include <QString>

class QAction;

class CCmdUI {
public:
    // The action's property that holds a prompt SetPrompt gave it.
    static constexpr const char* kPromptProperty = "commandPrompt";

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

    // The status bar prompt in place of the command's string; empty: the string again.
    void SetPrompt(const QString& strPrompt) {
        m_strPrompt = strPrompt;
        m_bPromptChanged = true;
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
    QString m_strPrompt;
    bool m_bPromptChanged = false;
};
