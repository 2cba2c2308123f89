/*
 * Keeps a row of labels in the frame's status bar, each tied to a command or string id.
 * SetIndicators builds the row, and OnUpdateCmdUI then asks the frame for the state of each
 * indicator and shows or blanks its text. Pane indexes follow the order of the ids given, and id 0
 * marks the stretching message pane, which updates leave alone.
 */
#include "platform/StatusBar.h"

#include "platform/FrameWnd.h"
#include "res/Resource.h"

#include <QLabel>
#include <QMainWindow>

CStatusBar::CStatusBar(QWidget* pParent) : QStatusBar(pParent) {
    setSizeGripEnabled(true);
}

bool CStatusBar::Create(QMainWindow* pFrame, int nID) {
    if (!pFrame)
        return false;
    m_nBarId = nID;
    // Qt's main window takes ownership of the bar here.
    pFrame->setStatusBar(this);
    setVisible(true);
    return true;
}

bool CStatusBar::SetIndicators(const int* pIDs, int nCount) {
    // Deleting a label also takes it out of the bar, so a second call starts from an empty row.
    for (const CPane& pane : m_panes)
        delete pane.pLabel;
    m_panes.clear();
    for (int i = 0; i < nCount; ++i) {
        const int nID = pIDs[i];
        auto* pLabel = new QLabel(this);
        pLabel->setFrameShape(QFrame::Panel);
        pLabel->setFrameShadow(QFrame::Sunken);
        pLabel->setContentsMargins(3, 0, 3, 0);
        QString strText;
        if (nID == 0) {
            addWidget(pLabel, 1);
        } else {
            if (!HasResString(nID))
                return false;
            strText = LoadResString(nID);
            // Wide enough for its text whether it shows or not.
            pLabel->setMinimumWidth(pLabel->fontMetrics().horizontalAdvance(strText) + 12);
            pLabel->setAlignment(Qt::AlignCenter);
            addPermanentWidget(pLabel);
        }
        m_panes.push_back({nID, pLabel, strText});
    }
    return true;
}

// -1 stands for an index out of range, because 0 is the id of the message pane.
int CStatusBar::GetItemID(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[size_t(nIndex)].nID : -1;
}

int CStatusBar::CommandToIndex(int nID) const {
    for (size_t i = 0; i < m_panes.size(); ++i) {
        if (m_panes[i].nID == nID)
            return int(i);
    }
    return -1;
}

void CStatusBar::SetPaneText(int nIndex, const QString& strText) {
    // An unchanged text is not set again, which spares work on the repeated updates.
    if (nIndex >= 0 && nIndex < GetCount() && m_panes[size_t(nIndex)].pLabel->text() != strText)
        m_panes[size_t(nIndex)].pLabel->setText(strText);
}

QString CStatusBar::GetPaneText(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[size_t(nIndex)].pLabel->text() : QString();
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget) {
    for (size_t i = 0; i < m_panes.size(); ++i) {
        const CPane& pane = m_panes[i];
        if (pane.nID == 0)
            continue;
        CCmdUI state(pane.nID);
        pTarget->UpdateCmdUI(&state);
        const QString strText = state.m_bTextChanged ? state.m_strText : pane.strText;
        // A disabled indicator is only blanked; its label keeps the minimum width, so its
        // neighbours do not move.
        SetPaneText(int(i), state.m_bEnabled ? strText : QString());
    }
}
