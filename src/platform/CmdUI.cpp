#include "platform/CmdUI.h"

#include <QAction>
#include <QVariant>

void CCmdUI::ApplyTo(QAction* pAction) const {
    if (m_bEnableChanged && pAction->isEnabled() != m_bEnabled)
        pAction->setEnabled(m_bEnabled);
    if (m_bCheckChanged) {
        pAction->setCheckable(true);
        if (pAction->isChecked() != (m_nCheck != 0))
            pAction->setChecked(m_nCheck != 0);
    }
    if (m_bTextChanged && pAction->text() != m_strText)
        pAction->setText(m_strText);
    // Not the status tip: Qt would show that over the status bar's panes itself.
    if (m_bPromptChanged)
        pAction->setProperty(kPromptProperty, m_strPrompt);
}
