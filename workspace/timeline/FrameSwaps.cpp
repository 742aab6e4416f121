/*
 * Counts frames at afterAnimating, copies the count at afterSynchronizing and queues that copy to
 * this object's thread at frameSwapped.
 */
#include "FrameSwaps.h"

namespace zarimok {

FrameSwaps::FrameSwaps(QObject *parent)
    : QObject(parent)
{
}

void FrameSwaps::setWindow(QQuickWindow *window)
{
    if (window == m_window)
        return;
    // Otherwise the old window would go on advancing the same counters.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_window = window;
    if (window) {
        m_connections.append(connect(
            window, &QQuickWindow::afterAnimating, this, [this] { ++m_started; },
            Qt::DirectConnection));
        // If frame 8 starts before 7 is swapped, m_synced still says 7.
        m_connections.append(connect(
            window, &QQuickWindow::afterSynchronizing, this,
            [this] { m_synced = m_started.load(); }, Qt::DirectConnection));
        m_connections.append(connect(
            window, &QQuickWindow::frameSwapped, this,
            [this] {
                const int frame = m_synced;
                QMetaObject::invokeMethod(
                    this,
                    [this, frame] {
                        // Tested on delivery, so switching off also silences swaps already queued.
                        if (m_enabled)
                            Q_EMIT swapped(frame);
                    },
                    Qt::QueuedConnection);
            },
            Qt::DirectConnection));
    }
    Q_EMIT windowChanged();
}

} // namespace zarimok
