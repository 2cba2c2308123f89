/*
 * Adds the toolbar and status bar to the frame and drives the lock key panes. OnCreate runs the
 * base class first and gives up with -1 at the first step that fails. OnLockKeyChange refreshes
 * the stored key states, and OnUpdateKeyIndicator, reached through the command map, only reads
 * them, so a pane is as current as the last refresh.
 */
#include "app/MainFrame.h"

#include "platform/FrameworkIds.h"
#include "platform/LockKeys.h"
#include "platform/StatusBar.h"
#include "platform/ToolBar.h"
#include "res/ResourceIds.h"

#include <cstdio>

namespace {

// The message pane, the page the window shows, then the key indicators.
const int s_anIndicators[] = {ID_SEPARATOR, ID_INDICATOR_PAGE, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,
                              ID_INDICATOR_SCRL};

} // namespace

// The null command handler leaves these IDs with an update handler alone.
const CCmdEntry<CMainFrame> CMainFrame::s_commandMap[] = {
    {ID_INDICATOR_CAPS, nullptr, &CMainFrame::OnUpdateKeyIndicator},
    {ID_INDICATOR_NUM, nullptr, &CMainFrame::OnUpdateKeyIndicator},
    {ID_INDICATOR_SCRL, nullptr, &CMainFrame::OnUpdateKeyIndicator},
};

int CMainFrame::OnCreate(CCreateContext* pContext) {
    if (CFrameWnd::OnCreate(pContext) == -1)
        return -1;

    QString strError;
    m_pWndToolBar = new CToolBar(this);
    if (!m_pWndToolBar->Create(this, AFX_IDW_TOOLBAR) ||
        !m_pWndToolBar->LoadToolBar(IDR_MAINFRAME, &strError, GetCommandActions())) {
        std::fprintf(stderr, "zarvok: cannot create the toolbar: %s\n", qUtf8Printable(strError));
        return -1;
    }
    AddControlBar(m_pWndToolBar);
    // An ID of 0 brings back the idle message.
    connect(m_pWndToolBar, &CToolBar::buttonHovered, this,
            [this](int nID) { SetMessageText(nID ? nID : AFX_IDS_IDLEMESSAGE); });

    m_pWndStatusBar = new CStatusBar(this);
    if (!m_pWndStatusBar->Create(this, AFX_IDW_STATUS_BAR) ||
        !m_pWndStatusBar->SetIndicators(s_anIndicators, int(std::size(s_anIndicators)))) {
        std::fprintf(stderr, "zarvok: cannot create the status bar\n");
        return -1;
    }
    AddControlBar(m_pWndStatusBar);
    return 0;
}

// This map is tried first; the base class sees only what it leaves unhandled.
bool CMainFrame::OnCmdMsg(int nID, int nCode, CCmdUI* pCmdUI) {
    return DispatchCmdMsg(this, s_commandMap, nID, nCode, pCmdUI) ||
           CFrameWnd::OnCmdMsg(nID, nCode, pCmdUI);
}

void CMainFrame::OnLockKeyChange() {
    // One request to the X server, only when a lock key or the window's activation says so.
    CLockKeys::Refresh();
}

void CMainFrame::OnUpdateKeyIndicator(CCmdUI* pCmdUI) {
    // Caps is the fallback, so a new indicator added to the map needs its own branch here or it
    // would show the Caps state.
    CLockKeys::EKey eKey = CLockKeys::Caps;
    if (pCmdUI->m_nID == ID_INDICATOR_NUM)
        eKey = CLockKeys::Num;
    else if (pCmdUI->m_nID == ID_INDICATOR_SCRL)
        eKey = CLockKeys::Scroll;
    pCmdUI->Enable(CLockKeys::IsOn(eKey));
}
