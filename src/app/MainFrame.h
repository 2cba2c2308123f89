// The main frame: the toolbar and the status bar with its key indicators, around the frame's
// menu, accelerators and view.
#pragma once

#include "platform/FrameWnd.h"

class CStatusBar;
class CToolBar;

class CMainFrame : public CFrameWnd {
    Q_OBJECT
public:
    CMainFrame() = default;

    bool OnCmdMsg(int nID, int nCode, CCmdUI* pCmdUI) override;
    CToolBar* GetToolBar() const { return m_pWndToolBar; }
    CStatusBar* GetStatusBar() const { return m_pWndStatusBar; }

    void OnUpdateKeyIndicator(CCmdUI* pCmdUI);

protected:
    int OnCreate(CCreateContext* pContext) override;
    void OnLockKeyChange() override;

private:
    static const CCmdEntry<CMainFrame> s_commandMap[];

    CToolBar* m_pWndToolBar = nullptr;
    CStatusBar* m_pWndStatusBar = nullptr;
};
