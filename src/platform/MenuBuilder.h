// Menu resources as data (res/data/menus/<id>.json) turned into Qt menus. Each item's action
// carries its command id, and the text's double mnemonic is split: the Latin letter becomes Qt's
// mnemonic, the half-width kana is kept on the action for CKanaMnemonicFilter.
//
// The items are the frame's shared actions (its CCommandActions). The first menu
// that names an action gives it its text; a later menu that names it otherwise (the right-button
// menu's 入力 is the main menu's 複数枚同一) keeps its own text for the action while it shows.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>
#include <memory>
#include <vector>

class CCommandActions;
class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// A menu text of the resource: "印刷(\x1eP\x1fｲ)...\tCtrl+P" is shown as 印刷(P)... with P
// underlined and Ctrl+P at the right, and selected with P or ｲ.
struct CMenuText {
    QString strQtText; // "印刷(&P)...\tCtrl+P"
    QChar chLatin;     // 'P', or null
    QChar chKana;      // 'ｲ', or null
};
CMenuText ParseMenuText(const QString& strResourceText);

class CMenuBuilder {
public:
    // Fills pBar with the menus of resource nIDResource, on pActions' actions; false with the
    // reason when the data is missing or malformed.
    static bool LoadMenuBar(int nIDResource, QMenuBar* pBar, QString* pError,
                            CCommandActions* pActions);
    // The pop-up menus of resource nIDResource in order (the framework's GetSubMenu(n)).
    static std::vector<std::unique_ptr<QMenu>> LoadPopups(int nIDResource, QString* pError,
                                                          CCommandActions* pActions);

    // Puts pMenu's own item texts on its shared actions (as it is about to show), and gives them
    // back the texts of the menu that named them first (as it hides).
    static void ShowItemTexts(QMenu* pMenu);
    static void RestoreItemTexts(QMenu* pMenu);

    // The command id of an item, 0 for a pop-up, a separator or an action not built here.
    static int CommandId(const QAction* pAction);
    static QChar KanaMnemonic(const QAction* pAction);
    // Every menu below pBar or pMenu, pMenu included.
    static std::vector<QMenu*> AllMenus(QMenuBar* pBar);
    static std::vector<QMenu*> AllMenus(QMenu* pMenu);
};
