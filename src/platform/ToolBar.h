// A toolbar from data (res/data/toolbar/<id>.json): the slots in order, 0 for a separator, and
// one image per button in the order of the buttons. The buttons are the frame's shared actions
// (its CCommandActions), which send their commands and get their states themselves.
#pragma once

#include "platform/ControlBar.h"

#include <QToolBar>
#include <vector>

class CCommandActions;
class QMainWindow;

class CToolBar : public QToolBar, public CControlBar {
    Q_OBJECT
public:
    explicit CToolBar(QWidget* pParent = nullptr);

    // A visible bar docked at the top of pFrame, with window id nID.
    bool Create(QMainWindow* pFrame, int nID);
    // Reads the slots and images of resource nIDResource and sets the buttons on pActions'
    // actions; false with the reason when they cannot be read.
    bool LoadToolBar(int nIDResource, QString* pError, CCommandActions* pActions);
    bool LoadToolBar(const QByteArray& json, QString* pError, CCommandActions* pActions);

    // The command ids of the slots, 0 for separators.
    std::vector<int> GetButtonIds() const { return m_ids; }
    QAction* GetButtonAction(int nID) const;
    // What a button's tip says and a screen reader reads: its command's menu text without the
    // mnemonic, the dots and the key ("印刷(\x1eP\x1fｲ)...\tCtrl+P" is "印刷").
    static QString ButtonText(const QString& strMenuText);

    // Nothing to do: the shared actions follow the frame's update.
    void OnUpdateCmdUI(CFrameWnd* pTarget) override;

Q_SIGNALS:
    void buttonHovered(int nID);

protected:
    bool event(QEvent* pEvent) override;
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    std::vector<int> m_ids;
};
