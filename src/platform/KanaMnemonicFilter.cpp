#include "platform/KanaMnemonicFilter.h"

#include "platform/MenuBuilder.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {

// The visible item among pActions whose kana mnemonic is the key's text. A kana keyboard on X11
// types the full-width katakana (ヒ for the ﾋ key), so both widths match.
QAction* FindByKana(const QList<QAction*>& actions, const QString& strText) {
    if (strText.size() != 1)
        return nullptr;
    const QString strKey = strText.normalized(QString::NormalizationForm_KC);
    for (QAction* pAction : actions) {
        const QChar chKana = CMenuBuilder::KanaMnemonic(pAction);
        if (!chKana.isNull() && pAction->isVisible() &&
            QString(chKana).normalized(QString::NormalizationForm_KC) == strKey)
            return pAction;
    }
    return nullptr;
}

// The Latin mnemonic of an item as a key event the menu understands.
bool SendLatinMnemonic(QObject* pTarget, QAction* pAction, Qt::KeyboardModifiers modifiers) {
    const QKeySequence mnemonic = QKeySequence::mnemonic(pAction->text());
    if (mnemonic.isEmpty())
        return false;
    const int nKey = mnemonic[0].key();
    QKeyEvent press(QEvent::KeyPress, nKey, modifiers, QString(QChar(nKey)).toLower());
    QCoreApplication::sendEvent(pTarget, &press);
    return true;
}

} // namespace

void CKanaMnemonicFilter::Attach(QWidget* pWindow, QMenuBar* pBar) {
    m_pWindow = pWindow;
    m_pBar = pBar;
    pWindow->installEventFilter(this);
    pBar->installEventFilter(this);
    for (QMenu* pMenu : CMenuBuilder::AllMenus(pBar))
        pMenu->installEventFilter(this);
}

void CKanaMnemonicFilter::Attach(QMenu* pMenu) {
    for (QMenu* pSub : CMenuBuilder::AllMenus(pMenu))
        pSub->installEventFilter(this);
}

bool CKanaMnemonicFilter::eventFilter(QObject* pWatched, QEvent* pEvent) {
    if (pEvent->type() != QEvent::KeyPress)
        return false;
    auto* pKey = static_cast<QKeyEvent*>(pEvent);
    const Qt::KeyboardModifiers modifiers =
        pKey->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    if (auto* pMenu = qobject_cast<QMenu*>(pWatched)) {
        if (modifiers & ~(Qt::AltModifier | Qt::ShiftModifier))
            return false;
        QAction* pAction = FindByKana(pMenu->actions(), pKey->text());
        return pAction && SendLatinMnemonic(pMenu, pAction, Qt::NoModifier);
    }
    if (!m_pBar || !m_pBar->isVisible())
        return false;
    QAction* pAction = FindByKana(m_pBar->actions(), pKey->text());
    if (!pAction || !pAction->isEnabled())
        return false;
    if (pWatched == m_pBar) {
        // The bar is in keyboard mode (after Alt): the kana alone selects.
        if (modifiers & ~Qt::ShiftModifier)
            return false;
        return SendLatinMnemonic(m_pBar, pAction, Qt::NoModifier);
    }
    if (pWatched == m_pWindow && modifiers == Qt::AltModifier) {
        m_pBar->setActiveAction(pAction);
        return true;
    }
    return false;
}
