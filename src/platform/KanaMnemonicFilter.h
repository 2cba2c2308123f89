// The second mnemonic of a double-mnemonic menu text: the half-width kana key selects the item as
// its Latin letter does. Watches the frame (Alt+kana opens a menu of the bar), the menu bar in
// keyboard mode and each open menu.
#pragma once

#include <QObject>

class QMenuBar;
class QMenu;

class CKanaMnemonicFilter : public QObject {
    Q_OBJECT
public:
    explicit CKanaMnemonicFilter(QObject* pParent = nullptr) : QObject(pParent) {}

    // Watches pWindow for Alt+kana, pBar and every menu below it for kana keys.
    void Attach(QWidget* pWindow, QMenuBar* pBar);
    // Watches a pop-up menu and its submenus.
    void Attach(QMenu* pMenu);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    QMenuBar* m_pBar = nullptr;
    QWidget* m_pWindow = nullptr;
};
