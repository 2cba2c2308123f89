#include "platform/FrameWnd.h"

#include "platform/CmdUI.h"
#include "platform/CommandActions.h"
#include "platform/ControlBar.h"
#include "platform/Document.h"
#include "platform/FrameworkIds.h"
#include "platform/Icon.h"
#include "platform/KanaMnemonicFilter.h"
#include "platform/MenuBuilder.h"
#include "platform/RecentFileList.h"
#include "platform/ScrollView.h"
#include "platform/StatusBar.h"
#include "platform/WinApp.h"
#include "res/Resource.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QToolBar>
#include <algorithm>
#include <cstdio>

namespace {

// The first local file of a drop, or empty.
QString DroppedFile(const QMimeData* pData) {
    if (!pData || !pData->hasUrls())
        return {};
    for (const QUrl& url : pData->urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return {};
}

bool IsLockKey(int nKey) {
    return nKey == Qt::Key_CapsLock || nKey == Qt::Key_NumLock || nKey == Qt::Key_ScrollLock;
}

} // namespace

// These entries are reached only after the view or preview target and the document have declined.
// Each command ID doubles as the ID of the bar it toggles, which is how GetControlBar finds the
// bar.
const CCmdEntry<CFrameWnd> CFrameWnd::s_commandMap[] = {
    {ID_VIEW_TOOLBAR, &CFrameWnd::OnViewToolBar, &CFrameWnd::OnUpdateViewToolBar},
    {ID_VIEW_STATUS_BAR, &CFrameWnd::OnViewStatusBar, &CFrameWnd::OnUpdateViewStatusBar},
};

// The actions exist from construction because LoadFrame hands them to the menu builder and the
// accelerator table.
CFrameWnd::CFrameWnd() : m_pActions(new CCommandActions(this)) {
    connect(m_pActions, &CCommandActions::commandTriggered, this,
            [this](int nID) { SendCommand(nID); });
}

CFrameWnd::~CFrameWnd() {
    // The children go after this destructor: nothing may run the handlers on a half-gone frame.
    if (qApp) {
        qApp->removeEventFilter(this);
        // QObject would drop the focusChanged connection by itself, but only after ~QWidget has
        // deleted the children, whose loss of focus can still emit that signal.
        disconnect(qApp, nullptr, this, nullptr);
    }
    // The views go with their widgets; the document must not reach them afterwards.
    if (m_pView && m_pView->GetDocument())
        m_pView->GetDocument()->RemoveView(m_pView);
}

bool CFrameWnd::LoadFrame(int nIDResource, CCreateContext* pContext) {
    QString strDocStrings = LoadResString(nIDResource);
    m_strTitle = strDocStrings.section(QLatin1Char('\n'), 0, 0);
    setWindowIcon(LoadResIcon(QStringLiteral("%1.svg").arg(nIDResource)));

    QString strError;
    m_pMenuBar = new QMenuBar(this);
    if (!CMenuBuilder::LoadMenuBar(nIDResource, m_pMenuBar, &strError, m_pActions) ||
        !m_accel.Load(nIDResource, &strError)) {
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(QCoreApplication::applicationName()),
                     qUtf8Printable(strError));
        return false;
    }
    setMenuBar(m_pMenuBar);
    setAcceptDrops(true);
    for (QMenu* pMenu : CMenuBuilder::AllMenus(m_pMenuBar))
        HookMenu(pMenu);
    // The bar also tells each item highlighted in the menus it opened.
    connect(m_pMenuBar, &QMenuBar::hovered, this,
            [this](QAction* pAction) { ShowMenuPrompt(pAction); });
    m_pKanaFilter = new CKanaMnemonicFilter(this);
    m_pKanaFilter->Attach(this, m_pMenuBar);
    m_accel.Install(m_pActions);

    if (OnCreate(pContext) == -1)
        return false;
    // Lock keys, other windows, and leaving the menu bar without opening a menu.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* pOld, QWidget* pNow) {
        if ((pOld && pOld->window() == this) || (pNow && pNow->window() == this))
            OnIdleUpdateCmdUI();
    });
    OnLockKeyChange();
    OnUpdateFrameTitle();
    ShowIdleMessage();
    return true;
}

// Fails with -1 when there is no context, no view factory, or the factory returns null. The client
// is a stack so that print preview can later cover the view as a second page without destroying
// it.
int CFrameWnd::OnCreate(CCreateContext* pContext) {
    m_pClient = new QStackedWidget(this);
    setCentralWidget(m_pClient);
    if (!pContext || !pContext->fnNewView)
        return -1;
    m_pView = pContext->fnNewView(m_pClient);
    if (!m_pView)
        return -1;
    m_pClient->addWidget(m_pView);
    if (pContext->pCurrentDoc)
        pContext->pCurrentDoc->AddView(m_pView);
    return 0;
}

// The document argument is unused: the view and the caption reach the document through m_pView.
// The default size is applied on the first visible call only, so a later document keeps the size
// the user chose. An available area of 1920 x 1040 gives a window of 1440 x 780.
void CFrameWnd::InitialUpdateFrame(CDocument*, bool bMakeVisible) {
    if (m_pView)
        m_pView->OnInitialUpdate();
    OnUpdateFrameTitle();
    if (bMakeVisible) {
        if (!m_bSized) {
            // The system's default size for a new main window: three quarters of the screen.
            m_bSized = true;
            if (const QScreen* pScreen = screen())
                resize(pScreen->availableSize() * 3 / 4);
        }
        show();
        if (m_pView)
            m_pView->setFocus();
    }
    OnIdleUpdateCmdUI();
}

// The frame keeps no document pointer of its own. The answer comes from the view even during
// preview, so the document goes on receiving commands then.
CDocument* CFrameWnd::GetActiveDocument() const {
    return m_pView ? m_pView->GetDocument() : nullptr;
}

// The first true ends the search, so an earlier target hides a later one that handles the same ID.
// During preview the view is skipped altogether, and a command that only the view handles
// therefore ends up disabled. pCmdUI is null except when nCode is CN_UPDATE_COMMAND_UI.
bool CFrameWnd::OnCmdMsg(int nID, int nCode, CCmdUI* pCmdUI) {
    if (m_bPreview && m_pPreviewTarget && m_pPreviewTarget->OnCmdMsg(nID, nCode, pCmdUI))
        return true;
    if (!m_bPreview && m_pView && m_pView->OnCmdMsg(nID, nCode, pCmdUI))
        return true;
    if (CDocument* pDocument = GetActiveDocument()) {
        if (pDocument->OnCmdMsg(nID, nCode, pCmdUI))
            return true;
    }
    if (DispatchCmdMsg(this, s_commandMap, nID, nCode, pCmdUI))
        return true;
    CWinApp* pApp = AfxGetApp();
    return pApp && pApp->OnCmdMsg(nID, nCode, pCmdUI);
}

void CFrameWnd::UpdateCmdUI(CCmdUI* pCmdUI) {
    if (OnCmdMsg(pCmdUI->m_nID, CN_UPDATE_COMMAND_UI, pCmdUI))
        return;
    // No update handler: a command nobody handles is shown disabled.
    pCmdUI->Enable(OnCmdMsg(pCmdUI->m_nID, CN_HANDLER_QUERY, nullptr));
}

bool CFrameWnd::IsCommandEnabled(int nID) {
    CCmdUI state(nID);
    UpdateCmdUI(&state);
    return state.m_bEnabled;
}

bool CFrameWnd::SendCommand(int nID) {
    // The state may have changed since the menu or bar last showed it.
    if (!IsCommandEnabled(nID))
        return false;
    // The prompt is cleared before the handler runs, so a message the handler itself puts in the
    // pane survives.
    ShowIdleMessage();
    const bool bHandled = OnCmdMsg(nID, CN_COMMAND, nullptr);
    // The signal goes out before the refresh below, so whatever directly connected slots change is
    // already reflected in the new states.
    if (bHandled)
        Q_EMIT commandSent(nID);
    OnIdleUpdateCmdUI();
    return bHandled;
}

// Searches on each call, so a status bar added at any time is found, and the first one wins. Null
// makes SetMessageText do nothing and GetMessageText return an empty string.
CStatusBar* CFrameWnd::GetMessageBar() const {
    for (CControlBar* pBar : m_bars) {
        if (auto* pStatus = dynamic_cast<CStatusBar*>(pBar))
            return pStatus;
    }
    return nullptr;
}

void CFrameWnd::SetMessageText(const QString& strText) {
    if (CStatusBar* pBar = GetMessageBar())
        pBar->SetPaneText(pBar->CommandToIndex(ID_SEPARATOR), strText);
}

// A resource string such as "Opens a file\nOpen" shows only "Opens a file".
void CFrameWnd::SetMessageText(int nID) {
    SetMessageText(LoadResString(nID).section(QLatin1Char('\n'), 0, 0));
}

QString CFrameWnd::GetMessageText() const {
    CStatusBar* pBar = GetMessageBar();
    return pBar ? pBar->GetPaneText(pBar->CommandToIndex(ID_SEPARATOR)) : QString();
}

void CFrameWnd::ShowIdleMessage() {
    if (m_bPreview)
        return;
    if (m_strIdleMessage.isEmpty())
        SetMessageText(AFX_IDS_IDLEMESSAGE);
    else
        SetMessageText(m_strIdleMessage);
}

void CFrameWnd::SetIdleMessage(const QString& strText) {
    if (strText == m_strIdleMessage)
        return;
    // Shown at once where the pane shows the idle text now, not over a menu's prompt.
    const QString strOld = m_strIdleMessage.isEmpty()
                               ? LoadResString(AFX_IDS_IDLEMESSAGE).section(QLatin1Char('\n'), 0, 0)
                               : m_strIdleMessage;
    m_strIdleMessage = strText;
    if (GetMessageText() == strOld)
        ShowIdleMessage();
}

// With document title "Card" and window title "Editor" the caption is "Card - Editor"; without a
// document, or with an untitled one, it is just "Editor".
void CFrameWnd::OnUpdateFrameTitle() {
    CDocument* pDocument = GetActiveDocument();
    const QString strDocTitle = pDocument ? pDocument->GetTitle() : QString();
    setWindowTitle(strDocTitle.isEmpty() ? m_strTitle
                                         : strDocTitle + QStringLiteral(" - ") + m_strTitle);
}

// Item texts are switched and states refreshed on each opening, and the texts are put back on
// closing. The event filter supplies the prompts of disabled items, for which hovered is not
// emitted.
void CFrameWnd::HookMenu(QMenu* pMenu) {
    pMenu->installEventFilter(this);
    // The items are the shared actions, which send their commands themselves.
    connect(pMenu, &QMenu::aboutToShow, this, [this, pMenu] {
        CMenuBuilder::ShowItemTexts(pMenu);
        UpdateMenu(pMenu);
    });
    connect(pMenu, &QMenu::aboutToHide, this, [this, pMenu] {
        CMenuBuilder::RestoreItemTexts(pMenu);
        ShowIdleMessage();
    });
    connect(pMenu, &QMenu::hovered, this, [this](QAction* pAction) { ShowMenuPrompt(pAction); });
}

void CFrameWnd::ShowMenuPrompt(const QAction* pAction) {
    const int nID = CMenuBuilder::CommandId(pAction);
    // Pop-ups and separators have no prompt: the pane goes blank. An update handler may have
    // given the item a prompt of its own (アンドゥ names its step).
    const QString strOwn =
        pAction ? pAction->property(CCmdUI::kPromptProperty).toString() : QString();
    if (nID && !strOwn.isEmpty())
        SetMessageText(strOwn);
    else
        SetMessageText(nID ? LoadResString(nID).section(QLatin1Char('\n'), 0, 0) : QString());
}

void CFrameWnd::UpdateMenu(QMenu* pMenu) {
    // The recent-file list has as many items as entries: made before they are asked about.
    if (CWinApp* pApp = AfxGetApp(); pApp && pApp->GetRecentFileList())
        pApp->GetRecentFileList()->UpdateMenu(pMenu, m_pActions);
    for (QAction* pAction : pMenu->actions()) {
        const int nID = CMenuBuilder::CommandId(pAction);
        if (nID == 0)
            continue;
        CCmdUI state(nID);
        UpdateCmdUI(&state);
        state.ApplyTo(pAction);
    }
}

// Needs a successful LoadFrame, which creates m_pKanaFilter. The hooks must be in place before
// exec, because aboutToShow is emitted as the menu opens. exec runs its own event loop, so the
// chosen command may already have been carried out when it returns.
void CFrameWnd::TrackPopupMenu(QMenu* pMenu, const QPoint& ptScreen) {
    HookMenu(pMenu);
    m_pKanaFilter->Attach(pMenu);
    // The menu is left-aligned at the point; exec returns once it has closed.
    pMenu->exec(ptScreen);
}

// m_bars holds bare pointers and only the preview bar is ever taken out again, so a bar must stay
// alive for as long as the frame can refresh or search its bars. The connection keeps the check
// mark right when a toolbar is hidden by other means than its command.
void CFrameWnd::AddControlBar(CControlBar* pBar) {
    m_bars.push_back(pBar);
    if (auto* pToolBar = dynamic_cast<QToolBar*>(pBar))
        connect(pToolBar, &QToolBar::visibilityChanged, this, [this] { OnIdleUpdateCmdUI(); });
}

// The cast crosses from the bar interface to the widget side of the same object; it gives null for
// a bar that is not a widget.
QWidget* CFrameWnd::GetControlBar(int nID) const {
    for (CControlBar* pBar : m_bars) {
        if (pBar->GetBarId() == nID)
            return dynamic_cast<QWidget*>(pBar);
    }
    return nullptr;
}

void CFrameWnd::ShowControlBar(QWidget* pBar, bool bShow) {
    if (pBar)
        pBar->setVisible(bShow);
}

// Hidden bars are skipped to save work. A toolbar catches up when it is shown, since its
// visibilityChanged signal leads back here.
void CFrameWnd::OnIdleUpdateCmdUI() {
    for (QAction* pAction : m_pActions->GetActions()) {
        CCmdUI state(pAction->data().toInt());
        UpdateCmdUI(&state);
        state.ApplyTo(pAction);
    }
    for (CControlBar* pBar : m_bars) {
        auto* pWidget = dynamic_cast<QWidget*>(pBar);
        if (pWidget && pWidget->isVisible())
            pBar->OnUpdateCmdUI(this);
    }
}

void CFrameWnd::OnBarCheck(int nID) {
    QWidget* pBar = GetControlBar(nID);
    if (pBar)
        ShowControlBar(pBar, !pBar->isVisible());
}

// A frame without the bar shows the command greyed, matching OnBarCheck, which does nothing in
// that case.
void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI) {
    QWidget* pBar = GetControlBar(pCmdUI->m_nID);
    if (!pBar) {
        pCmdUI->Enable(false);
        return;
    }
    pCmdUI->Enable(true);
    pCmdUI->SetCheck(pBar->isVisible() ? 1 : 0);
}

void CFrameWnd::OnViewToolBar() {
    OnBarCheck(ID_VIEW_TOOLBAR);
}
void CFrameWnd::OnViewStatusBar() {
    OnBarCheck(ID_VIEW_STATUS_BAR);
}
void CFrameWnd::OnUpdateViewToolBar(CCmdUI* pCmdUI) {
    OnUpdateControlBarMenu(pCmdUI);
}
void CFrameWnd::OnUpdateViewStatusBar(CCmdUI* pCmdUI) {
    OnUpdateControlBarMenu(pCmdUI);
}

// A call that asks for the current mode is ignored, so entering twice cannot overwrite the list of
// bars to restore. The frame only borrows the preview widget, bar and target: leaving the mode
// lets go of them without deleting anything.
void CFrameWnd::OnSetPreviewMode(bool bPreview, QWidget* pPreview, CControlBar* pPreviewBar,
                                 CCmdTarget* pPreviewTarget, std::function<void()> fnClose) {
    if (bPreview == m_bPreview)
        return;
    if (bPreview) {
        m_barsShownBeforePreview.clear();
        for (CControlBar* pBar : m_bars) {
            auto* pWidget = dynamic_cast<QWidget*>(pBar);
            // The status bar stays: it shows the page numbers.
            if (pWidget && pWidget->isVisible() && !dynamic_cast<CStatusBar*>(pBar)) {
                // Only bars visible at this moment are recorded. If the toolbar was shown and a
                // second bar was already hidden, leaving preview brings back the toolbar alone.
                // The preview bar is added after this loop, so it is neither hidden nor recorded.
                m_barsShownBeforePreview.push_back(pBar->GetBarId());
                pWidget->hide();
            }
        }
        m_pMenuBar->hide();
        m_accel.SetEnabled(false);
        m_pPreview = pPreview;
        m_pPreviewBar = pPreviewBar;
        m_pPreviewTarget = pPreviewTarget;
        m_fnClosePreview = std::move(fnClose);
        // Set once the target is stored, because from here on OnCmdMsg asks the target instead of
        // the view. Refreshes caused by hiding the bars above still went to the view.
        m_bPreview = true;
        if (m_pPreviewBar)
            AddControlBar(m_pPreviewBar);
        if (m_pPreview) {
            m_pClient->addWidget(m_pPreview);
            m_pClient->setCurrentWidget(m_pPreview);
            m_pPreview->setFocus();
        }
        OnIdleUpdateCmdUI();
        return;
    }
    // Cleared first, so that refreshes set off by the steps below, such as a toolbar reappearing,
    // are answered by the view again.
    m_bPreview = false;
    // The bar has to leave the list before its owner may destroy it, or the next refresh would use
    // a dangling pointer.
    if (m_pPreviewBar)
        m_bars.erase(std::remove(m_bars.begin(), m_bars.end(), m_pPreviewBar), m_bars.end());
    m_pPreviewBar = nullptr;
    m_pPreviewTarget = nullptr;
    m_fnClosePreview = {};
    // m_pPreview is a QPointer, so a preview widget that has already been destroyed reads as null
    // here. removeWidget takes the page out of the stack but does not delete it.
    if (m_pPreview)
        m_pClient->removeWidget(m_pPreview);
    m_pPreview = nullptr;
    m_pClient->setCurrentWidget(m_pView);
    m_pMenuBar->show();
    m_accel.SetEnabled(true);
    for (int nID : m_barsShownBeforePreview)
        ShowControlBar(GetControlBar(nID), true);
    if (m_pView)
        m_pView->setFocus();
    ShowIdleMessage();
    OnIdleUpdateCmdUI();
}

// The application-wide filter also sees objects that are not widgets, so isWidgetType must be
// checked before the static_cast.
bool CFrameWnd::IsOtherWindow(const QObject* pObject) const {
    if (pObject == this || !pObject->isWidgetType())
        return false;
    const auto* pWidget = static_cast<const QWidget*>(pObject);
    const Qt::WindowType eType = pWidget->windowType();
    // Menus and tips are not windows of their own here.
    return pWidget->isWindow() && (eType == Qt::Window || eType == Qt::Dialog || eType == Qt::Tool);
}

// Both cases only refresh state; the event then goes on to QMainWindow as usual.
bool CFrameWnd::event(QEvent* pEvent) {
    switch (pEvent->type()) {
    case QEvent::ShortcutOverride:
        // No widget of the window wants the key for itself, so the shortcuts get it next, and they
        // pass over disabled actions: the states must be those of this moment.
        OnIdleUpdateCmdUI();
        break;
    case QEvent::WindowActivate:
        // The locks may have changed while another program had the keyboard.
        OnLockKeyChange();
        OnIdleUpdateCmdUI();
        break;
    default:
        break;
    }
    return QMainWindow::event(pEvent);
}

// Installed on the application as well as on hooked menus, so it runs for a great many events and
// must stay cheap for the types it does not handle. It only observes: the result is left to the
// base class.
bool CFrameWnd::eventFilter(QObject* pWatched, QEvent* pEvent) {
    switch (pEvent->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // In any window: the status bar shows the lights for the whole program.
        if (IsLockKey(static_cast<const QKeyEvent*>(pEvent)->key())) {
            OnLockKeyChange();
            OnIdleUpdateCmdUI();
        }
        break;
    case QEvent::Show:
    case QEvent::Hide:
        // A modeless dialog opening or closing, such as the item dialog, changes what may run.
        if (IsOtherWindow(pWatched))
            OnIdleUpdateCmdUI();
        break;
    case QEvent::MouseMove:
        // Qt tells no hover over a disabled item; its prompt shows all the same, as the
        // framework's menus show it.
        if (auto* pMenu = qobject_cast<QMenu*>(pWatched)) {
            QAction* pAction =
                pMenu->actionAt(static_cast<const QMouseEvent*>(pEvent)->position().toPoint());
            // Enabled items are left out because the hovered signal already shows their prompt.
            if (pAction && !pAction->isEnabled() && !pAction->isSeparator())
                ShowMenuPrompt(pAction);
        }
        break;
    case QEvent::Leave:
        // Leaving the bar without opening a menu ends its prompt.
        if (pWatched == m_pMenuBar && !m_pMenuBar->activeAction())
            ShowIdleMessage();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(pWatched, pEvent);
}

void CFrameWnd::closeEvent(QCloseEvent* pEvent) {
    // Closing the window first ends the preview, as its own 閉じる does.
    if (m_bPreview && m_fnClosePreview) {
        // A copy is called because ending the preview goes through OnSetPreviewMode, which empties
        // m_fnClosePreview; the member would otherwise be destroyed while it is still running.
        const std::function<void()> fnClose = m_fnClosePreview;
        fnClose();
    }
    QMainWindow::closeEvent(pEvent);
}

void CFrameWnd::dragEnterEvent(QDragEnterEvent* pEvent) {
    if (!m_bPreview && !DroppedFile(pEvent->mimeData()).isEmpty())
        pEvent->acceptProposedAction();
}

void CFrameWnd::dropEvent(QDropEvent* pEvent) {
    const QString strPath = DroppedFile(pEvent->mimeData());
    CWinApp* pApp = AfxGetApp();
    if (m_bPreview || strPath.isEmpty() || !pApp)
        return;
    pEvent->acceptProposedAction();
    pApp->OpenDocumentFile(strPath);
    OnIdleUpdateCmdUI();
}
