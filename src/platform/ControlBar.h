// What the frame's bars share: a window id (the id of the command that shows and hides the bar)
// and an update from the command handlers at idle time.
#pragma once

class CFrameWnd;

class CControlBar {
public:
    virtual ~CControlBar() = default;
    int GetBarId() const { return m_nBarId; }
    // Asks pTarget's update handlers for the state of every pane or button.
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget) = 0;

protected:
    int m_nBarId = 0;
};
