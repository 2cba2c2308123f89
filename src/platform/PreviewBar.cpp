/*
 * Builds the print preview toolbar from JSON data: Create makes a push button for each entry and
 * ties it both ways to the shared action of its command id. A click triggers the action, and a
 * change of the action's text or enabled state flows back to the button. The paper label follows
 * the buttons and exists only once Create has succeeded.
 */
#include "platform/PreviewBar.h"

#include "platform/CommandActions.h"
#include "platform/MenuBuilder.h"
#include "res/Resource.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>

CPreviewBar::CPreviewBar(QWidget* pParent) : QToolBar(pParent) {
    setMovable(false);
    setFloatable(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
}

bool CPreviewBar::Create(QMainWindow* pFrame, int nID, CCommandActions* pActions, QString* pError) {
    const QJsonObject root =
        QJsonDocument::fromJson(LoadResData(QStringLiteral("toolbar/preview.json"))).object();
    const QJsonArray buttons = root.value(QStringLiteral("buttons")).toArray();
    // Malformed JSON and a missing or empty array all end up here, before anything is added to the
    // bar or the frame. pError must not be null.
    if (buttons.isEmpty()) {
        *pError = QStringLiteral("the print preview bar has no buttons");
        return false;
    }
    m_nBarId = nID;
    for (const QJsonValue& value : buttons) {
        const QJsonObject item = value.toObject();
        const int nCmd = item.value(QStringLiteral("id")).toInt();
        // The bar's texts mark their mnemonics as the menu resource does; no menu names these
        // commands, so the bar gives their actions their texts.
        QAction* pAction = pActions->GetAction(nCmd);
        pAction->setText(ParseMenuText(item.value(QStringLiteral("text")).toString()).strQtText);
        auto* pButton = new QPushButton(pAction->text(), this);
        pButton->setFocusPolicy(Qt::NoFocus);
        pButton->setAutoDefault(false);
        // QAction::changed does not say what changed, so both properties are compared and only a
        // real difference touches the button.
        auto follow = [pButton, pAction] {
            if (pButton->text() != pAction->text())
                pButton->setText(pAction->text());
            if (pButton->isEnabled() != pAction->isEnabled())
                pButton->setEnabled(pAction->isEnabled());
        };
        // The action's text was set before the connection exists, so the button takes its first
        // state here.
        follow();
        // With pButton as context the connection ends with the button, so the lambda cannot run on
        // a deleted one.
        connect(pAction, &QAction::changed, pButton, follow);
        connect(pButton, &QPushButton::clicked, pAction, &QAction::trigger);
        addWidget(pButton);
        m_buttons.emplace_back(nCmd, pButton);
    }
    addSeparator();
    m_pPaperLabel = new QLabel(this);
    addWidget(m_pPaperLabel);
    pFrame->addToolBar(Qt::TopToolBarArea, this);
    setVisible(true);
    return true;
}

QPushButton* CPreviewBar::GetButton(int nID) const {
    for (const auto& [nCmd, pButton] : m_buttons) {
        if (nCmd == nID)
            return pButton;
    }
    return nullptr;
}

std::vector<int> CPreviewBar::GetButtonIds() const {
    std::vector<int> ids;
    for (const auto& entry : m_buttons)
        ids.push_back(entry.first);
    return ids;
}

void CPreviewBar::OnUpdateCmdUI(CFrameWnd*) {}

void CPreviewBar::SetPaperText(const QString& strText) {
    if (m_pPaperLabel)
        m_pPaperLabel->setText(strText);
}

QString CPreviewBar::GetPaperText() const {
    return m_pPaperLabel ? m_pPaperLabel->text() : QString();
}
