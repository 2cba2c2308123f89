#include "platform/ToolBar.h"

#include "platform/CommandActions.h"
#include "platform/FrameWnd.h"
#include "platform/Icon.h"
#include "res/Resource.h"

#include <QAction>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <algorithm>

CToolBar::CToolBar(QWidget* pParent) : QToolBar(pParent) {
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 15));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The bar's own menu would offer to hide it a second way.
    setContextMenuPolicy(Qt::PreventContextMenu);
}

bool CToolBar::Create(QMainWindow* pFrame, int nID) {
    if (!pFrame)
        return false;
    m_nBarId = nID;
    setParent(pFrame);
    setObjectName(QStringLiteral("toolbar%1").arg(nID));
    pFrame->addToolBar(Qt::TopToolBarArea, this);
    setVisible(true);
    return true;
}

bool CToolBar::LoadToolBar(int nIDResource, QString* pError, CCommandActions* pActions) {
    const QByteArray json = LoadResData(QStringLiteral("toolbar/%1.json").arg(nIDResource));
    if (json.isEmpty()) {
        *pError = QStringLiteral("toolbar resource %1 is missing").arg(nIDResource);
        return false;
    }
    return LoadToolBar(json, pError, pActions);
}

bool CToolBar::LoadToolBar(const QByteArray& json, QString* pError, CCommandActions* pActions) {
    QJsonParseError err;
    const QJsonObject root = QJsonDocument::fromJson(json, &err).object();
    if (err.error != QJsonParseError::NoError) {
        *pError = err.errorString();
        return false;
    }
    const QJsonArray buttons = root.value(QStringLiteral("buttons")).toArray();
    const QJsonArray images = root.value(QStringLiteral("images")).toArray();
    std::vector<int> ids;
    std::vector<QIcon> icons;
    for (const QJsonValue& value : buttons)
        ids.push_back(value.toInt(-1));
    for (const QJsonValue& value : images) {
        QIcon icon = LoadResIcon(value.toString());
        if (icon.isNull()) {
            *pError = QStringLiteral("toolbar image %1 cannot be read").arg(value.toString());
            return false;
        }
        icons.push_back(icon);
    }
    const auto nButtons = std::count_if(ids.begin(), ids.end(), [](int n) { return n > 0; });
    if (ids.empty() || std::count(ids.begin(), ids.end(), -1) > 0 ||
        size_t(nButtons) != icons.size()) {
        *pError = QStringLiteral("the toolbar has %1 buttons and %2 images")
                      .arg(nButtons)
                      .arg(icons.size());
        return false;
    }
    clear();
    size_t nImage = 0;
    for (int nID : ids) {
        if (nID == 0) {
            addSeparator();
            continue;
        }
        QAction* pAction = nullptr;
        if (pActions) {
            pAction = pActions->GetAction(nID);
            pAction->setIcon(icons[nImage++]);
            addAction(pAction);
        } else {
            pAction = addAction(icons[nImage++], QString());
            pAction->setData(nID);
            connect(pAction, &QAction::triggered, this,
                    [this, nID] { Q_EMIT commandClicked(nID); });
        }
        // A shared action also says it is hovered in a menu, which shows the same prompt.
        connect(pAction, &QAction::hovered, this, [this, nID] { Q_EMIT buttonHovered(nID); });
        // The bar shows no tips: a shared action's menu text would show as one.
        if (QWidget* pButton = widgetForAction(pAction))
            pButton->installEventFilter(this);
    }
    m_ids = std::move(ids);
    m_bSharedActions = pActions != nullptr;
    return true;
}

QAction* CToolBar::GetButtonAction(int nID) const {
    for (QAction* pAction : actions()) {
        if (!pAction->isSeparator() && pAction->data().toInt() == nID)
            return pAction;
    }
    return nullptr;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget) {
    if (m_bSharedActions)
        return;
    for (QAction* pAction : actions()) {
        if (pAction->isSeparator())
            continue;
        CCmdUI state(pAction->data().toInt());
        pTarget->UpdateCmdUI(&state);
        state.ApplyTo(pAction);
    }
}

bool CToolBar::event(QEvent* pEvent) {
    if (pEvent->type() == QEvent::Leave)
        Q_EMIT buttonHovered(0);
    return QToolBar::event(pEvent);
}

bool CToolBar::eventFilter(QObject* pWatched, QEvent* pEvent) {
    if (pEvent->type() == QEvent::ToolTip)
        return true;
    return QToolBar::eventFilter(pWatched, pEvent);
}
