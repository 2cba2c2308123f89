#include "platform/MenuBuilder.h"

#include "res/Resource.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>

namespace {

const char kKanaProperty[] = "zarvokKana";

// The resource's double-mnemonic marks.
constexpr QChar kLatinMark(0x1E);
constexpr QChar kKanaMark(0x1F);

bool ParseRoot(const QByteArray& json, QJsonArray* pItems, QString* pError) {
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject() ||
        !doc.object().value(QStringLiteral("menu")).isArray()) {
        *pError = err.error != QJsonParseError::NoError
                      ? err.errorString()
                      : QStringLiteral("the menu data has no \"menu\" list");
        return false;
    }
    *pItems = doc.object().value(QStringLiteral("menu")).toArray();
    return true;
}

QAction* MakeItem(const QJsonObject& item, QWidget* pParent, QString* pError) {
    const CMenuText text = ParseMenuText(item.value(QStringLiteral("text")).toString());
    const int nID = item.value(QStringLiteral("id")).toInt();
    if (nID <= 0) {
        *pError = QStringLiteral("menu item \"%1\" has no command id").arg(text.strQtText);
        return nullptr;
    }
    auto* pAction = new QAction(text.strQtText, pParent);
    pAction->setData(nID);
    if (!text.chKana.isNull())
        pAction->setProperty(kKanaProperty, QString(text.chKana));
    if (item.value(QStringLiteral("grayed")).toBool())
        pAction->setEnabled(false);
    return pAction;
}

bool FillMenu(QMenu* pMenu, const QJsonArray& items, QString* pError);

// A pop-up menu of an item that has "popup".
std::unique_ptr<QMenu> MakePopup(const QJsonObject& item, QString* pError) {
    const CMenuText text = ParseMenuText(item.value(QStringLiteral("text")).toString());
    auto pMenu = std::make_unique<QMenu>(text.strQtText);
    if (!text.chKana.isNull())
        pMenu->menuAction()->setProperty(kKanaProperty, QString(text.chKana));
    if (!FillMenu(pMenu.get(), item.value(QStringLiteral("popup")).toArray(), pError))
        return nullptr;
    return pMenu;
}

bool FillMenu(QMenu* pMenu, const QJsonArray& items, QString* pError) {
    for (const QJsonValue& value : items) {
        const QJsonObject item = value.toObject();
        if (item.value(QStringLiteral("separator")).toBool()) {
            pMenu->addSeparator();
        } else if (item.contains(QStringLiteral("popup"))) {
            std::unique_ptr<QMenu> pSub = MakePopup(item, pError);
            if (!pSub)
                return false;
            pSub->setParent(pMenu, pSub->windowFlags());
            pMenu->addMenu(pSub.release());
        } else {
            QAction* pAction = MakeItem(item, pMenu, pError);
            if (!pAction)
                return false;
            pMenu->addAction(pAction);
        }
    }
    return true;
}

void Collect(QMenu* pMenu, std::vector<QMenu*>* pMenus) {
    pMenus->push_back(pMenu);
    for (QAction* pAction : pMenu->actions()) {
        if (pAction->menu())
            Collect(pAction->menu(), pMenus);
    }
}

} // namespace

CMenuText ParseMenuText(const QString& strResourceText) {
    CMenuText result;
    QString strText = strResourceText;
    // Keep '&' as text: the resource marks mnemonics only with its control characters.
    strText.replace(QLatin1Char('&'), QStringLiteral("&&"));
    const int nLatin = int(strText.indexOf(kLatinMark));
    if (nLatin >= 0 && nLatin + 1 < strText.size()) {
        result.chLatin = strText.at(nLatin + 1);
        strText.replace(nLatin, 1, QStringLiteral("&"));
    }
    const int nKana = int(strText.indexOf(kKanaMark));
    if (nKana >= 0) {
        if (nKana + 1 < strText.size())
            result.chKana = strText.at(nKana + 1);
        strText.remove(nKana, 2);
    }
    result.strQtText = strText;
    return result;
}

bool CMenuBuilder::LoadMenuBar(int nIDResource, QMenuBar* pBar, QString* pError) {
    const QByteArray json = LoadResData(QStringLiteral("menus/%1.json").arg(nIDResource));
    if (json.isEmpty()) {
        *pError = QStringLiteral("menu resource %1 is missing").arg(nIDResource);
        return false;
    }
    return BuildMenuBar(json, pBar, pError);
}

std::vector<std::unique_ptr<QMenu>> CMenuBuilder::LoadPopups(int nIDResource, QString* pError) {
    const QByteArray json = LoadResData(QStringLiteral("menus/%1.json").arg(nIDResource));
    if (json.isEmpty()) {
        *pError = QStringLiteral("menu resource %1 is missing").arg(nIDResource);
        return {};
    }
    return BuildPopups(json, pError);
}

bool CMenuBuilder::BuildMenuBar(const QByteArray& json, QMenuBar* pBar, QString* pError) {
    QJsonArray items;
    if (!ParseRoot(json, &items, pError))
        return false;
    for (const QJsonValue& value : items) {
        const QJsonObject item = value.toObject();
        if (item.contains(QStringLiteral("popup"))) {
            std::unique_ptr<QMenu> pMenu = MakePopup(item, pError);
            if (!pMenu)
                return false;
            pMenu->setParent(pBar, pMenu->windowFlags());
            pBar->addMenu(pMenu.release());
        } else {
            // A command on the bar itself.
            QAction* pAction = MakeItem(item, pBar, pError);
            if (!pAction)
                return false;
            pBar->addAction(pAction);
        }
    }
    return true;
}

std::vector<std::unique_ptr<QMenu>> CMenuBuilder::BuildPopups(const QByteArray& json,
                                                              QString* pError) {
    QJsonArray items;
    if (!ParseRoot(json, &items, pError))
        return {};
    std::vector<std::unique_ptr<QMenu>> menus;
    for (const QJsonValue& value : items) {
        std::unique_ptr<QMenu> pMenu = MakePopup(value.toObject(), pError);
        if (!pMenu)
            return {};
        menus.push_back(std::move(pMenu));
    }
    return menus;
}

int CMenuBuilder::CommandId(const QAction* pAction) {
    if (!pAction || pAction->menu() || pAction->isSeparator())
        return 0;
    return pAction->data().toInt();
}

QChar CMenuBuilder::KanaMnemonic(const QAction* pAction) {
    const QString str = pAction ? pAction->property(kKanaProperty).toString() : QString();
    return str.isEmpty() ? QChar() : str.at(0);
}

std::vector<QMenu*> CMenuBuilder::AllMenus(QMenuBar* pBar) {
    std::vector<QMenu*> menus;
    for (QAction* pAction : pBar->actions()) {
        if (pAction->menu())
            Collect(pAction->menu(), &menus);
    }
    return menus;
}

std::vector<QMenu*> CMenuBuilder::AllMenus(QMenu* pMenu) {
    std::vector<QMenu*> menus;
    Collect(pMenu, &menus);
    return menus;
}
