/*
 * Builds a tool bar from a JSON resource that lists command ids and images, using the actions the
 * menus share. Because the buttons are those actions, what is set on one of them shows in both
 * places. The button's name is derived from the menu text and renewed when the action changes, and
 * the event filter shows that name as the tip. Hovering is reported by command id through
 * buttonHovered, with 0 once the pointer leaves the bar.
 */
#include "platform/ToolBar.h"

#include "platform/CommandActions.h"
#include "platform/Icon.h"
#include "res/Resource.h"

#include <QAction>
#include <QEvent>
#include <QHelpEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QRegularExpression>
#include <QToolTip>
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
    // QMainWindow tells tool bars apart by object name when it saves and restores its layout.
    setObjectName(QStringLiteral("toolbar%1").arg(nID));
    pFrame->addToolBar(Qt::TopToolBarArea, this);
    // Changing the parent hides a widget, so the bar has to be shown again.
    setVisible(true);
    return true;
}

// pError is written without a check, so it must point to a string.
bool CToolBar::LoadToolBar(int nIDResource, QString* pError, CCommandActions* pActions) {
    const QByteArray json = LoadResData(QStringLiteral("toolbar/%1.json").arg(nIDResource));
    if (json.isEmpty()) {
        *pError = QStringLiteral("toolbar resource %1 is missing").arg(nIDResource);
        return false;
    }
    return LoadToolBar(json, pError, pActions);
}

// Everything is read and checked before clear(), so a failed load leaves the present buttons in
// place. Id 0 is a separator and takes no image: the ids 100, 0, 101 need exactly two images, in
// the order of the buttons.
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
        QAction* pAction = pActions->GetAction(nID);
        // The images move on only with real buttons, so separators do not shift them. The icon is
        // set on the shared action itself.
        pAction->setIcon(icons[nImage++]);
        addAction(pAction);
        // A shared action also says it is hovered in a menu, which shows the same prompt.
        connect(pAction, &QAction::hovered, this, [this, nID] { Q_EMIT buttonHovered(nID); });
        // The button's tip and name are its command's menu text without the mnemonic, the
        // dots and the key (a shared action's own text would show all of them).
        if (QWidget* pButton = widgetForAction(pAction)) {
            pButton->installEventFilter(this);
            auto name = [pButton, pAction] {
                const QString strName = ButtonText(pAction->text());
                pButton->setAccessibleName(strName);
                // Else the button's tip, which a screen reader reads as its description,
                // would be the menu text with its key after a tab.
                if (pAction->toolTip() != strName)
                    pAction->setToolTip(strName);
            };
            name();
            // With the button as context, the connection ends when the button is destroyed.
            // Setting the tip makes the action emit changed again; the comparison in the function
            // ends that round.
            connect(pAction, &QAction::changed, pButton, name);
        }
    }
    m_ids = std::move(ids);
    return true;
}

// Relies on each action carrying its command id as its data. Separators are passed over, since
// their empty data would read as id 0.
QAction* CToolBar::GetButtonAction(int nID) const {
    for (QAction* pAction : actions()) {
        if (!pAction->isSeparator() && pAction->data().toInt() == nID)
            return pAction;
    }
    return nullptr;
}

// Nothing to update here, because a button follows the state of its action by itself.
void CToolBar::OnUpdateCmdUI(CFrameWnd*) {}

bool CToolBar::event(QEvent* pEvent) {
    // The actions report only the start of hovering, so leaving the bar supplies the end of it.
    if (pEvent->type() == QEvent::Leave)
        Q_EMIT buttonHovered(0);
    return QToolBar::event(pEvent);
}

// The key after the tab goes first, so that the dots stand at the end when they are looked for.
// "印刷(&P)...\tCtrl+P" becomes "印刷(&P)...", then "印刷...", then "印刷".
QString CToolBar::ButtonText(const QString& strMenuText) {
    QString str = strMenuText.section(QLatin1Char('\t'), 0, 0);
    // "印刷(\x1eP\x1fｲ)..." and "印刷(&P)...": the mnemonic in brackets, then the dots.
    static const QRegularExpression reMnemonic(QStringLiteral("\\([^()]*[\\x1e&][^()]*\\)"));
    str.remove(reMnemonic);
    // Catches marks outside brackets, as in "&Print"; brackets without a mark are part of the name
    // and stay.
    str.remove(QChar(0x1E)).remove(QChar(0x1F)).remove(QLatin1Char('&'));
    while (str.endsWith(QLatin1Char('.')) || str.endsWith(QChar(0x2026)))
        str.chop(1);
    return str.trimmed();
}

// Returning true keeps Qt from showing its own tip after this one, and a button without a name
// shows none.
bool CToolBar::eventFilter(QObject* pWatched, QEvent* pEvent) {
    if (pEvent->type() == QEvent::ToolTip) {
        auto* pButton = qobject_cast<QWidget*>(pWatched);
        auto* pHelp = static_cast<QHelpEvent*>(pEvent);
        if (pButton && !pButton->accessibleName().isEmpty())
            QToolTip::showText(pHelp->globalPos(), pButton->accessibleName(), pButton);
        return true;
    }
    return QToolBar::eventFilter(pWatched, pEvent);
}
