#include "app/EditBoundaryFilter.h"

#include "settings/EditHistory.h"

#include <QApplication>
#include <QEvent>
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
    case QEvent::Hide:
        if (pWatched->isWidgetType() && static_cast<QWidget*>(pWatched)->isWindow())
            m_history.MarkBoundary();
        break;
    default:
        break;
    }
    return QObject::eventFilter(pWatched, pEvent);
}
