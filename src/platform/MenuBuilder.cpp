/*
 * Builds menu bars and pop-up menus from JSON resources. The loaders read the data, ParseRoot
 * takes out the "menu" list, and MakePopup and FillMenu call each other down the tree, with
 * MakeItem supplying the action of each command. An action has one text but may stand in several
 * menus, so the first text is stored on the action and each menu stores its own; ShowItemTexts
 * puts a menu's texts on its actions and RestoreItemTexts brings the first ones back.
 */
#include "platform/MenuBuilder.h"

#include "platform/CommandActions.h"
#include "res/Resource.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMenuBar>

namespace {

// The kana an action answers to at present; KanaMnemonic reads it, and SetItemText changes it
// together with the text.
const char kKanaProperty[] = "zarvokKana";
// On an action: the text and kana of the menu that named it first. On a menu: its own text and
// kana of each item, by command id.
const char kFirstTextProperty[] = "zarvokFirstText";
const char kFirstKanaProperty[] = "zarvokFirstKana";
const char kItemTextsProperty[] = "zarvokItemTexts";

// The resource's double-mnemonic marks.
constexpr QChar kLatinMark(0x1E);
constexpr QChar kKanaMark(0x1F);

// On failure *pItems is left alone and *pError is set, so pError must not be null. A parse error
// is reported ahead of a missing list.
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

QString KanaText(const CMenuText& text) {
    return text.chKana.isNull() ? QString() : QString(text.chKana);
}

// Only what differs is set: every change makes the menus and bars showing the action lay out anew.
void SetItemText(QAction* pAction, const QString& strText, const QString& strKana) {
    if (pAction->text() != strText)
        pAction->setText(strText);
    if (pAction->property(kKanaProperty).toString() != strKana)
        pAction->setProperty(kKanaProperty, strKana);
}

// Fills *pText with this menu's wording even when the action keeps another's, because FillMenu
// stores it for ShowItemTexts.
QAction* MakeItem(const QJsonObject& item, CCommandActions* pActions, CMenuText* pText,
                  QString* pError) {
    *pText = ParseMenuText(item.value(QStringLiteral("text")).toString());
    // toInt gives 0 for an id that is missing or no number, and 0 is also what CommandId returns
    // for "no command", so only positive ids are accepted.
    const int nID = item.value(QStringLiteral("id")).toInt();
    if (nID <= 0) {
        *pError = QStringLiteral("menu item \"%1\" has no command id").arg(pText->strQtText);
        return nullptr;
    }
    QAction* pAction = pActions->GetAction(nID);
    // A shared action that another menu named already keeps that menu's text.
    if (!pAction->property(kFirstTextProperty).isValid()) {
        // CommandId and FillMenu read the id back from here.
        pAction->setData(nID);
        SetItemText(pAction, pText->strQtText, KanaText(*pText));
        pAction->setProperty(kFirstTextProperty, pText->strQtText);
        pAction->setProperty(kFirstKanaProperty, KanaText(*pText));
        // Looked at only when the action is first named; "grayed" in a later menu has no effect on
        // it.
        if (item.value(QStringLiteral("grayed")).toBool())
            pAction->setEnabled(false);
    }
    return pAction;
}

// Declared ahead because MakePopup and FillMenu call each other.
bool FillMenu(QMenu* pMenu, const QJsonArray& items, CCommandActions* pActions, QString* pError);

// A pop-up menu of an item that has "popup".
std::unique_ptr<QMenu> MakePopup(const QJsonObject& item, CCommandActions* pActions,
                                 QString* pError) {
    const CMenuText text = ParseMenuText(item.value(QStringLiteral("text")).toString());
    auto pMenu = std::make_unique<QMenu>(text.strQtText);
    // The kana goes on the menu's own action, as that is what the bar or parent menu lists among
    // its actions.
    if (!text.chKana.isNull())
        pMenu->menuAction()->setProperty(kKanaProperty, QString(text.chKana));
    // On an error the half-built menu is destroyed on return, along with the submenus it already
    // owns.
    if (!FillMenu(pMenu.get(), item.value(QStringLiteral("popup")).toArray(), pActions, pError))
        return nullptr;
    return pMenu;
}

bool FillMenu(QMenu* pMenu, const QJsonArray& items, CCommandActions* pActions, QString* pError) {
    // Keyed by the command id in decimal, since a QVariantMap takes string keys. If an id occurs
    // twice in one menu, the later wording is kept.
    QVariantMap itemTexts;
    for (const QJsonValue& value : items) {
        const QJsonObject item = value.toObject();
        if (item.value(QStringLiteral("separator")).toBool()) {
            pMenu->addSeparator();
        } else if (item.contains(QStringLiteral("popup"))) {
            std::unique_ptr<QMenu> pSub = MakePopup(item, pActions, pError);
            if (!pSub)
                return false;
            // The flags are passed on because setParent without them resets the window flags, and
            // the submenu would no longer be a pop-up window. From here the parent owns it, hence
            // the release below.
            pSub->setParent(pMenu, pSub->windowFlags());
            pMenu->addMenu(pSub.release());
        } else {
            CMenuText text;
            QAction* pAction = MakeItem(item, pActions, &text, pError);
            if (!pAction)
                return false;
            pMenu->addAction(pAction);
            itemTexts.insert(QString::number(pAction->data().toInt()),
                             QStringList{text.strQtText, KanaText(text)});
        }
    }
    pMenu->setProperty(kItemTextsProperty, itemTexts);
    return true;
}

// Lists a menu before its submenus, at any depth.
void Collect(QMenu* pMenu, std::vector<QMenu*>* pMenus) {
    pMenus->push_back(pMenu);
    for (QAction* pAction : pMenu->actions()) {
        if (pAction->menu())
            Collect(pAction->menu(), pMenus);
    }
}

// Stops at the first bad entry; the entries added before it stay on the bar.
bool BuildMenuBar(const QByteArray& json, QMenuBar* pBar, QString* pError,
                  CCommandActions* pActions) {
    QJsonArray items;
    if (!ParseRoot(json, &items, pError))
        return false;
    for (const QJsonValue& value : items) {
        const QJsonObject item = value.toObject();
        if (item.contains(QStringLiteral("popup"))) {
            std::unique_ptr<QMenu> pMenu = MakePopup(item, pActions, pError);
            if (!pMenu)
                return false;
            pMenu->setParent(pBar, pMenu->windowFlags());
            pBar->addMenu(pMenu.release());
        } else {
            // A command on the bar itself.
            CMenuText text;
            QAction* pAction = MakeItem(item, pActions, &text, pError);
            if (!pAction)
                return false;
            pBar->addAction(pAction);
        }
    }
    return true;
}

// All or nothing: one bad menu discards those already built. An empty "menu" list also gives an
// empty result, but leaves *pError untouched.
std::vector<std::unique_ptr<QMenu>> BuildPopups(const QByteArray& json, QString* pError,
                                                CCommandActions* pActions) {
    QJsonArray items;
    if (!ParseRoot(json, &items, pError))
        return {};
    std::vector<std::unique_ptr<QMenu>> menus;
    for (const QJsonValue& value : items) {
        std::unique_ptr<QMenu> pMenu = MakePopup(value.toObject(), pActions, pError);
        if (!pMenu)
            return {};
        menus.push_back(std::move(pMenu));
    }
    return menus;
}

} // namespace

// Turns the resource's marks into Qt's: U+001E, "File", U+001F, "ﾌ" becomes "&File" with chLatin
// 'F' and chKana 'ﾌ'.
CMenuText ParseMenuText(const QString& strResourceText) {
    CMenuText result;
    QString strText = strResourceText;
    // Keep '&' as text: the resource marks mnemonics only with its control characters.
    strText.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // Must follow the doubling of '&' above, or the mnemonic's own '&' would be doubled as well
    // and show as text.
    const int nLatin = int(strText.indexOf(kLatinMark));
    if (nLatin >= 0 && nLatin + 1 < strText.size()) {
        result.chLatin = strText.at(nLatin + 1);
        strText.replace(nLatin, 1, QStringLiteral("&"));
    }
    const int nKana = int(strText.indexOf(kKanaMark));
    if (nKana >= 0) {
        if (nKana + 1 < strText.size())
            result.chKana = strText.at(nKana + 1);
        // Takes out the mark and its kana; if the mark ends the text, only the mark goes.
        strText.remove(nKana, 2);
    }
    result.strQtText = strText;
    return result;
}

bool CMenuBuilder::LoadMenuBar(int nIDResource, QMenuBar* pBar, QString* pError,
                               CCommandActions* pActions) {
    const QByteArray json = LoadResData(QStringLiteral("menus/%1.json").arg(nIDResource));
    if (json.isEmpty()) {
        *pError = QStringLiteral("menu resource %1 is missing").arg(nIDResource);
        return false;
    }
    return BuildMenuBar(json, pBar, pError, pActions);
}

std::vector<std::unique_ptr<QMenu>> CMenuBuilder::LoadPopups(int nIDResource, QString* pError,
                                                             CCommandActions* pActions) {
    const QByteArray json = LoadResData(QStringLiteral("menus/%1.json").arg(nIDResource));
    if (json.isEmpty()) {
        *pError = QStringLiteral("menu resource %1 is missing").arg(nIDResource);
        return {};
    }
    return BuildPopups(json, pError, pActions);
}

// Changes the direct items only; a submenu holds its own texts and needs its own call. As the
// actions are shared, the wording shows wherever they appear until it is changed again.
void CMenuBuilder::ShowItemTexts(QMenu* pMenu) {
    const QVariantMap itemTexts = pMenu->property(kItemTextsProperty).toMap();
    for (QAction* pAction : pMenu->actions()) {
        const int nID = CommandId(pAction);
        const auto it = itemTexts.constFind(QString::number(nID));
        // Id 0 covers separators and submenus, which have no stored wording.
        if (nID == 0 || it == itemTexts.constEnd())
            continue;
        const QStringList text = it->toStringList();
        if (text.size() == 2)
            SetItemText(pAction, text.at(0), text.at(1));
    }
}

// Goes back to the wording of the menu that named each action first, which need not be pMenu.
void CMenuBuilder::RestoreItemTexts(QMenu* pMenu) {
    for (QAction* pAction : pMenu->actions()) {
        if (CommandId(pAction) != 0 && pAction->property(kFirstTextProperty).isValid())
            SetItemText(pAction, pAction->property(kFirstTextProperty).toString(),
                        pAction->property(kFirstKanaProperty).toString());
    }
}

int CMenuBuilder::CommandId(const QAction* pAction) {
    if (!pAction || pAction->menu() || pAction->isSeparator())
        return 0;
    return pAction->data().toInt();
}

// A null QChar means no kana, also for a null action.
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

// pMenu itself is the first entry of the result, so a caller need not add it.
std::vector<QMenu*> CMenuBuilder::AllMenus(QMenu* pMenu) {
    std::vector<QMenu*> menus;
    Collect(pMenu, &menus);
    return menus;
}
