// The status bar: a message pane that stretches, followed by fixed panes such as the key
// indicators, each named by a string id whose text it shows while its command is enabled.
#pragma once

#include "platform/ControlBar.h"

#include <QStatusBar>
#include <vector>

class QLabel;
class QMainWindow;

class CStatusBar : public QStatusBar, public CControlBar {
    Q_OBJECT
public:
    explicit CStatusBar(QWidget* pParent = nullptr);

    // A visible bar at the bottom of pFrame, with window id nID.
    bool Create(QMainWindow* pFrame, int nID);
    // The panes: ID_SEPARATOR (0) for the message pane, otherwise a string id; false when a
    // string is missing.
    bool SetIndicators(const int* pIDs, int nCount);

    int GetCount() const { return int(m_panes.size()); }
    int GetItemID(int nIndex) const;
    int CommandToIndex(int nID) const;
    void SetPaneText(int nIndex, const QString& strText);
    QString GetPaneText(int nIndex) const;

    // Indicator panes show their text while their update handler enables them: the text the
    // handler gives, or their string's.
    void OnUpdateCmdUI(CFrameWnd* pTarget) override;

private:
    struct CPane {
        int nID;
        QLabel* pLabel;
        QString strText; // what an enabled indicator shows
    };
    std::vector<CPane> m_panes;
};
