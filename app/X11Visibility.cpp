/*
 * Tells its owner when an X11 window becomes wholly covered or comes back into sight. The factory
 * hands out a watcher only on the xcb platform; the watcher then widens the window's event mask
 * and filters the application's native events, keeping the last state and signalling when it
 * flips. Built without XCB, the factory answers null and the filter ignores everything.
 */
#include "X11Visibility.h"

#include <QGuiApplication>

#ifdef ZARIMOK_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <cstdlib>
#include <xcb/xcb.h>
#endif

namespace zarimok {

#ifdef ZARIMOK_HAVE_XCB
namespace {

xcb_connection_t *x11Connection()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

} // namespace

X11Visibility *X11Visibility::watch(QWindow *window, QObject *parent)
{
    // The constructor uses the window and the connection unchecked, so both are tested here.
    if (!window || QGuiApplication::platformName() != u"xcb" || !x11Connection())
        return nullptr;
    return new X11Visibility(window, parent);
}

X11Visibility::X11Visibility(QWindow *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_windowId(quint32(window->winId()))
{
    xcb_connection_t *connection = x11Connection();
    // Add the visibility notices to the events Qt already asked for on this window.
    const xcb_get_window_attributes_cookie_t cookie =
        xcb_get_window_attributes(connection, m_windowId);
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(connection, cookie, nullptr);
    if (attributes) {
        // Setting the mask replaces this client's whole selection: without the old bits Qt would
        // lose its own events for the window.
        const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_VISIBILITY_CHANGE;
        xcb_change_window_attributes(connection, m_windowId, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection);
        std::free(attributes);
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
}

bool X11Visibility::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks events sent by another client; masking it turns 0x8f into 0x0f, the
    // visibility notice.
    if ((event->response_type & ~0x80) != XCB_VISIBILITY_NOTIFY)
        return false;
    const auto *notice = static_cast<const xcb_visibility_notify_event_t *>(message);
    if (notice->window != m_windowId)
        return false;
    // A partly covered window counts as not covered.
    const bool covered = notice->state == XCB_VISIBILITY_FULLY_OBSCURED;
    if (covered != m_covered) {
        m_covered = covered;
        Q_EMIT coveredChanged();
    }
    // False even for a handled notice, so Qt still processes it.
    return false;
}

#else
X11Visibility *X11Visibility::watch(QWindow *, QObject *)
{
    return nullptr;
}

X11Visibility::X11Visibility(QWindow *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
{
}

bool X11Visibility::nativeEventFilter(const QByteArray &, void *, qintptr *)
{
    return false;
}
#endif

X11Visibility::~X11Visibility()
{
    // The application object may already be gone when this runs.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

} // namespace zarimok
