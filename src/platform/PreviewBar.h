// The bar above print preview: push buttons (res/data/toolbar/preview.json) on the frame's shared
// actions, the one route of its commands: a click triggers the command's action, and the button
// shows the text and state the update handlers give the action.
#pragma once

#include "platform/ControlBar.h"

#include <QToolBar>
#include <vector>

class CCommandActions;
class QMainWindow;
class QLabel;
class QPushButton;

class CPreviewBar : public QToolBar, public CControlBar {
    Q_OBJECT
public:
    explicit CPreviewBar(QWidget* pParent = nullptr);

    // A bar at the top of pFrame with the buttons of the data, on pActions' actions; false when
    // they cannot be read.
    bool Create(QMainWindow* pFrame, int nID, CCommandActions* pActions, QString* pError);
    QPushButton* GetButton(int nID) const;
    std::vector<int> GetButtonIds() const;

    // Nothing to do: the buttons follow their actions, which the frame updates.
    void OnUpdateCmdUI(CFrameWnd* pTarget) override;
    // The paper the preview shows, after the buttons.
    void SetPaperText(const QString& strText);
    QString GetPaperText() const;

private:
    std::vector<std::pair<int, QPushButton*>> m_buttons;
    QLabel* m_pPaperLabel = nullptr;
};
