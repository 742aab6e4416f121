#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>
#include <atomic>

namespace zarimok {

// Tells QML, from the GUI thread's event loop, that its window has put a frame on screen:
// work meant for after a frame waits on it without holding that frame up. Frames are
// numbered as the GUI thread starts them; the news of a swap (queued, since the window may
// swap on its render thread) carries the number of the frame swapped, so that a change can
// wait for the first frame that surely shows it.
class FrameSwaps : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    // Off: no news, until it is on again.
    Q_PROPERTY(bool enabled MEMBER m_enabled NOTIFY enabledChanged)

public:
    explicit FrameSwaps(QObject *parent = nullptr);

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);
    // The number of the frame the GUI thread started last; a change made now shows in the
    // frames numbered above it.
    Q_INVOKABLE int startedFrame() const { return m_started; }

Q_SIGNALS:
    void windowChanged();
    void enabledChanged();
    void swapped(int frame);

private:
    QPointer<QQuickWindow> m_window;
    QList<QMetaObject::Connection> m_connections;
    bool m_enabled = true;
    std::atomic<int> m_started = 0;
    // Read on the render thread while the GUI thread waits for the frame's synchronisation.
    std::atomic<int> m_synced = 0;
};

} // namespace zarimok
