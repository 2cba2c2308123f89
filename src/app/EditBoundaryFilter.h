// Where one step of the edit history ends and the next begins: the keyboard focus moves (a
// field is left, a dialog closes), a mouse button goes down (a drag starts, a button is
// clicked) or has been released (a drag ended), or a window of the program hides.
#pragma once

#include <QObject>

class CEditHistory;

class CEditBoundaryFilter : public QObject {
public:
    // Watches the whole program for history from now until it is destroyed.
    explicit CEditBoundaryFilter(CEditHistory& history);
    ~CEditBoundaryFilter() override;

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    CEditHistory& m_history;
};
