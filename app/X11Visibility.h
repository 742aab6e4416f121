#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QWindow>

namespace zarimok {

// Whether an X11 window is wholly covered by others. Qt does not ask the X server about
// that, so the window's exposure stays true under other windows; this asks for the
// server's visibility notices on the window and follows them. Under a compositing window
// manager the server never reports a window covered.
class X11Visibility : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // Null where the window is not an X11 window.
    static X11Visibility *watch(QWindow *window, QObject *parent);
    ~X11Visibility() override;

    bool covered() const { return m_covered; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override;

Q_SIGNALS:
    void coveredChanged();

private:
    X11Visibility(QWindow *window, QObject *parent);

    QPointer<QWindow> m_window;
    quint32 m_windowId = 0;
    bool m_covered = false;
};

} // namespace zarimok
