#include "app/EditBoundaryFilter.h"

#include "settings/EditHistory.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

CEditBoundaryFilter::CEditBoundaryFilter(CEditHistory& history) : m_history(history) {
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this] { m_history.MarkBoundary(); });
}

CEditBoundaryFilter::~CEditBoundaryFilter() {
    if (qApp)
        qApp->removeEventFilter(this);
}

bool CEditBoundaryFilter::eventFilter(QObject* pWatched, QEvent* pEvent) {
    switch (pEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_history.MarkBoundary();
        break;
    case QEvent::MouseButtonRelease:
        // After the release is handled: a drag writes its place then, and what follows (the
        // arrow keys, say) is a step of its own.
        QTimer::singleShot(0, this, [this] { m_history.MarkBoundary(); });
        break;
    case QEvent::Hide:
        if (pWatched->isWidgetType() && static_cast<QWidget*>(pWatched)->isWindow())
            m_history.MarkBoundary();
        break;
    default:
        break;
    }
    return QObject::eventFilter(pWatched, pEvent);
}
