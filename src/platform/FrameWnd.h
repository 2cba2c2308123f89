// The main frame window: menu, accelerators, bars and the view, with command routing (view,
// document, frame, application), prompts in the status bar's message pane, and the print preview
// mode. One action per command serves the menus, the toolbar, the right-button menu and the keys.
// The update handlers run when their answer can change, never on a timer: after each command, as
// a menu opens, before a key can reach a shortcut, on focus changes, when another window of the
// program (a modeless dialog) shows or hides, when print preview starts or ends, and when asked
// (UpdateCmdUI).
#pragma once

#include "platform/AcceleratorTable.h"
#include "platform/CmdTarget.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <vector>

class CCommandActions;
class CControlBar;
class CDocument;
class CKanaMnemonicFilter;
class CScrollView;
class CStatusBar;
class QAction;
class QMenu;
class QStackedWidget;

// What a new frame needs to create its view.
struct CCreateContext {
    std::function<CScrollView*(QWidget* pParent)> fnNewView;
    CDocument* pCurrentDoc = nullptr;
};

class CFrameWnd : public QMainWindow, public CCmdTarget {
    Q_OBJECT
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Creates the frame from resource nIDResource: menu, accelerators, icon, the window title of
    // the document string, then OnCreate. False when any of it fails.
    bool LoadFrame(int nIDResource, CCreateContext* pContext);
    // The first update of a new document: the view's initial update, the caption, the window.
    void InitialUpdateFrame(CDocument* pDocument, bool bMakeVisible);

    CScrollView* GetActiveView() const { return m_pView; }
    CDocument* GetActiveDocument() const;

    // Routes to the active view (the preview while it is shown) and its document, then to the
    // frame's own handlers and the application.
    bool OnCmdMsg(int nID, int nCode, CCmdUI* pCmdUI) override;
    // The state the update handlers give nID; without one, enabled while a handler exists.
    void UpdateCmdUI(CCmdUI* pCmdUI);
    // Brings every command's action and the bars up to the update handlers' state: for whoever
    // changed something they read.
    void UpdateCmdUI() { OnIdleUpdateCmdUI(); }
    bool IsCommandEnabled(int nID);
    // Sends nID as a menu item, toolbar button or accelerator does: only when it is enabled at
    // that moment. True when a handler got it.
    bool SendCommand(int nID);

    // The message pane of the status bar.
    void SetMessageText(const QString& strText);
    // The prompt of command or string nID (its text up to a line break).
    void SetMessageText(int nID);
    // The text the message pane shows when nothing else is said; empty for the default one.
    void SetIdleMessage(const QString& strText);
    QString GetMessageText() const;

    // The caption: document title, a dash, the window title.
    virtual void OnUpdateFrameTitle();
    QString GetTitle() const { return m_strTitle; }

    QMenuBar* GetMenu() const { return m_pMenuBar; }
    // The one action of each command, which menus and bars built for this frame show.
    CCommandActions* GetCommandActions() const { return m_pActions; }
    // Asks the update handlers for every item of pMenu (as it opens).
    void UpdateMenu(QMenu* pMenu);
    // Shows pMenu at ptScreen as a pop-up whose items send their commands to this frame.
    void TrackPopupMenu(QMenu* pMenu, const QPoint& ptScreen);

    void AddControlBar(CControlBar* pBar);
    QWidget* GetControlBar(int nID) const;
    void ShowControlBar(QWidget* pBar, bool bShow);
    // What the framework does at idle time: every command's action and the bars ask their update
    // handlers.
    virtual void OnIdleUpdateCmdUI();

    // Print preview: while it is on, the menu, the accelerators and the other bars are gone,
    // pPreview takes the view's place and pPreviewTarget answers commands first. fnClose is how
    // the frame ends the preview when it is closed meanwhile.
    void OnSetPreviewMode(bool bPreview, QWidget* pPreview = nullptr,
                          CControlBar* pPreviewBar = nullptr, CCmdTarget* pPreviewTarget = nullptr,
                          std::function<void()> fnClose = {});
    bool IsInPreviewMode() const { return m_bPreview; }

Q_SIGNALS:
    // A command reached its handler (menu, toolbar, accelerator or SendCommand).
    void commandSent(int nID);

protected:
    // Creates the view; derived frames add their bars after calling it. -1 when it fails.
    virtual int OnCreate(CCreateContext* pContext);
    // A lock key went down or up, or the window became active: the key lights may have changed.
    virtual void OnLockKeyChange() {}

    bool event(QEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    // A file dropped on the window is opened by the application (OpenDocumentFile), one at a
    // time: the first local file of the drop.
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
    // Watches the whole program: lock keys and other windows showing or hiding.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

    void OnViewToolBar();
    void OnViewStatusBar();
    void OnUpdateViewToolBar(CCmdUI* pCmdUI);
    void OnUpdateViewStatusBar(CCmdUI* pCmdUI);

private:
    static const CCmdEntry<CFrameWnd> s_commandMap[];

    void HookMenu(QMenu* pMenu);
    void OnBarCheck(int nID);
    void OnUpdateControlBarMenu(CCmdUI* pCmdUI);
    CStatusBar* GetMessageBar() const;
    void ShowIdleMessage();
    QString m_strIdleMessage;
    // The status bar prompt of a menu item the pointer is on.
    void ShowMenuPrompt(const QAction* pAction);
    bool IsOtherWindow(const QObject* pObject) const;

    QString m_strTitle;
    QMenuBar* m_pMenuBar = nullptr;
    CKanaMnemonicFilter* m_pKanaFilter = nullptr;
    CCommandActions* m_pActions = nullptr;
    CAcceleratorTable m_accel;
    QStackedWidget* m_pClient = nullptr;
    CScrollView* m_pView = nullptr;
    std::vector<CControlBar*> m_bars;

    bool m_bSized = false;
    bool m_bPreview = false;
    QPointer<QWidget> m_pPreview;
    CControlBar* m_pPreviewBar = nullptr;
    CCmdTarget* m_pPreviewTarget = nullptr;
    std::function<void()> m_fnClosePreview;
    std::vector<int> m_barsShownBeforePreview;
};
