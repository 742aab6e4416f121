#include "WindowExposure.h"

#include "X11Visibility.h"

#include <QEvent>

namespace zarimok {

void WindowExposure::setWindow(QWindow *window)
{
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    delete m_visibility;
    m_visibility = nullptr;
    m_window = window;
    if (m_window) {
        m_window->installEventFilter(this);
        m_visibility = X11Visibility::watch(m_window, this);
        if (m_visibility)
            connect(m_visibility, &X11Visibility::coveredChanged, this, &WindowExposure::refresh);
    }
    refresh();
    Q_EMIT windowChanged();
}

bool WindowExposure::eventFilter(QObject *watched, QEvent *event)
{
    // Exposure changes arrive as expose events (an empty region when the window can no
    // longer be seen); showing, hiding and minimizing have their own.
    switch (event->type()) {
    case QEvent::Expose:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange:
        // The window's own handling runs first and updates what isExposed() says.
        QMetaObject::invokeMethod(this, &WindowExposure::refresh, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void WindowExposure::refresh()
{
    const bool exposed = m_window && m_window->isExposed() &&
                         m_window->visibility() != QWindow::Minimized &&
                         !(m_visibility && m_visibility->covered());
    if (exposed == m_exposed)
        return;
    m_exposed = exposed;
    Q_EMIT exposedChanged();
}

} // namespace zarimok
