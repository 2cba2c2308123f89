// The bar above print preview: push buttons (res/data/toolbar/preview.json) that send their
// commands to the frame, with texts and states from the update handlers.
#pragma once

#include "platform/ControlBar.h"

#include <QToolBar>
#include <vector>

class QMainWindow;
class QLabel;
class QPushButton;

class CPreviewBar : public QToolBar, public CControlBar {
    Q_OBJECT
public:
    explicit CPreviewBar(QWidget* pParent = nullptr);

    // A bar at the top of pFrame with the buttons of the data; false when they cannot be read.
    bool Create(QMainWindow* pFrame, int nID, QString* pError);
    QPushButton* GetButton(int nID) const;
    std::vector<int> GetButtonIds() const;

    void OnUpdateCmdUI(CFrameWnd* pTarget) override;
    // The paper the preview shows, after the buttons.
    void SetPaperText(const QString& strText);
    QString GetPaperText() const;

Q_SIGNALS:
    void commandClicked(int nID);

private:
    std::vector<std::pair<int, QPushButton*>> m_buttons;
    QLabel* m_pPaperLabel = nullptr;
};
