/*
 * Asks the X server what can be shared, and returns the screens and the titled windows as two
 * lists. The entry point opens its own connection, finds the screen that connection defaults to
 * and runs both listings on it before disconnecting. Requests about many windows are sent as a
 * batch first and their replies read afterwards, so the wait is about one round trip and not one
 * per window. A window can vanish between request and reply, so replies are checked for null
 * before they are read.
 */
#include "X11ShareSources.h"

#include <xcb/randr.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace zarimok {
namespace {

// XCB hands out replies allocated with malloc, which the caller must release with free; delete
// would be wrong for them.
struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};
template<typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Blocks until the reply is there. A failed request gives XCB_NONE, so callers get a value in
// either case.
xcb_atom_t internAtomReply(xcb_connection_t *connection, xcb_intern_atom_cookie_t cookie)
{
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : XCB_NONE;
}

// The 0 means the atom is created when no client has named it yet. Only the cookie is returned, so
// that several requests can be under way before the first wait.
xcb_intern_atom_cookie_t internAtom(xcb_connection_t *connection, const char *name)
{
    return xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
}

QList<xcb_window_t> windowList(xcb_get_property_reply_t *reply)
{
    QList<xcb_window_t> windows;
    // A property that is not set comes back with format 0, so this covers a missing list as well
    // as a failed request.
    if (!reply || reply->format != 32)
        return windows;
    const auto *ids = static_cast<const xcb_window_t *>(xcb_get_property_value(reply));
    // The length is in bytes and a window id takes four: a value of 12 bytes holds 3 windows.
    const int count = xcb_get_property_value_length(reply) / 4;
    windows.reserve(count);
    for (int i = 0; i < count; ++i)
        windows.append(ids[i]);
    return windows;
}

// Without a window manager the top-level windows are the root's mapped children.
QList<xcb_window_t> viewableRootChildren(xcb_connection_t *connection, xcb_window_t root)
{
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    if (!tree)
        return {};
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // The cookies keep the order of the children, so cookies[i] answers for children[i].
    QList<xcb_get_window_attributes_cookie_t> cookies;
    for (int i = 0; i < count; ++i)
        cookies.append(xcb_get_window_attributes(connection, children[i]));
    QList<xcb_window_t> windows;
    for (int i = 0; i < count; ++i) {
        const Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(connection, cookies[i], nullptr));
        // An input-only window has no pixels to show, and override-redirect marks windows that
        // bypass window management, such as menus and tooltips. A window destroyed meanwhile has
        // no attributes and is left out too.
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE
            && attributes->_class == XCB_WINDOW_CLASS_INPUT_OUTPUT && !attributes->override_redirect)
            windows.append(children[i]);
    }
    return windows;
}

// Text properties have format 8; an unset one has format 0 and gives an empty string, which makes
// the caller try its next source. The bytes are not null-terminated, so the length must be passed
// on.
QString propertyText(xcb_get_property_reply_t *reply, bool utf8)
{
    if (!reply || reply->format != 8)
        return {};
    const auto *bytes = static_cast<const char *>(xcb_get_property_value(reply));
    const int length = xcb_get_property_value_length(reply);
    return utf8 ? QString::fromUtf8(bytes, length) : QString::fromLatin1(bytes, length);
}

} // namespace

X11Atoms X11Atoms::intern(xcb_connection_t *connection)
{
    // All four requests go out before the first reply is awaited; pairing each with its reply here
    // would cost four round trips.
    const auto clientList = internAtom(connection, "_NET_CLIENT_LIST");
    const auto wmName = internAtom(connection, "_NET_WM_NAME");
    const auto wmPid = internAtom(connection, "_NET_WM_PID");
    const auto utf8 = internAtom(connection, "UTF8_STRING");
    X11Atoms atoms;
    atoms.netClientList = internAtomReply(connection, clientList);
    atoms.netWmName = internAtomReply(connection, wmName);
    atoms.netWmPid = internAtomReply(connection, wmPid);
    atoms.utf8String = internAtomReply(connection, utf8);
    return atoms;
}

// Walks the roots in the connection's setup data up to the given index: with two roots, 0 and 1
// are found and 2 gives null. The result points into that data, so it must not be freed and is
// valid only while the connection is open.
xcb_screen_t *defaultX11Screen(xcb_connection_t *connection, int screenNumber)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; it.rem > 0; xcb_screen_next(&it), ++i) {
        if (i == screenNumber)
            return it.data;
    }
    return nullptr;
}

QList<ShareSource> listX11Screens(xcb_connection_t *connection, xcb_screen_t *screen)
{
    QList<ShareSource> screens;
    const Reply<xcb_randr_query_version_reply_t> version(xcb_randr_query_version_reply(
        connection, xcb_randr_query_version(connection, 1, 5), nullptr));
    // The monitor request came with RandR 1.5. With an older version the list stays empty and the
    // whole root window is offered below.
    if (version && (version->major_version > 1 || version->minor_version >= 5)) {
        const Reply<xcb_randr_get_monitors_reply_t> monitors(xcb_randr_get_monitors_reply(
            connection, xcb_randr_get_monitors(connection, screen->root, 1), nullptr));
        if (monitors) {
            auto it = xcb_randr_get_monitors_monitors_iterator(monitors.get());
            for (; it.rem > 0; xcb_randr_monitor_info_next(&it)) {
                const xcb_randr_monitor_info_t *m = it.data;
                // The size is read before the append, so the first monitor is numbered 1 and the
                // second 2.
                screens.append({ShareSource::Kind::Screen, m->name, QRect(m->x, m->y, m->width, m->height),
                                QStringLiteral("Ekran %1").arg(screens.size() + 1)});
            }
        }
    }
    if (screens.isEmpty()) {
        screens.append({ShareSource::Kind::Screen, XCB_NONE,
                        QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels),
                        QStringLiteral("Ekran 1")});
    }
    return screens;
}

QList<ShareSource> listX11Windows(xcb_connection_t *connection, xcb_screen_t *screen, quint32 ownPid)
{
    const X11Atoms atoms = X11Atoms::intern(connection);
    // The limit counts 32-bit units, so at most 4096 windows are read.
    const Reply<xcb_get_property_reply_t> clientList(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, screen->root, atoms.netClientList, XCB_ATOM_WINDOW, 0, 4096),
        nullptr));
    QList<xcb_window_t> windows = windowList(clientList.get());
    if (windows.isEmpty())
        windows = viewableRootChildren(connection, screen->root);

    // The three requests of one window, kept at the same index as the window itself.
    struct Cookies
    {
        xcb_get_property_cookie_t netName, name, pid;
    };
    QList<Cookies> cookies;
    for (const xcb_window_t window : std::as_const(windows)) {
        // A limit of 1024 units is 4096 bytes of title; a longer one is cut there. The process id
        // needs a single unit.
        cookies.append({xcb_get_property(connection, 0, window, atoms.netWmName, atoms.utf8String, 0, 1024),
                        xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 1024),
                        xcb_get_property(connection, 0, window, atoms.netWmPid, XCB_ATOM_CARDINAL, 0, 1)});
    }
    QList<ShareSource> sources;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        // All three replies are taken before any `continue`, since a reply nobody collects would
        // stay queued in the connection.
        const Reply<xcb_get_property_reply_t> netName(
            xcb_get_property_reply(connection, cookies[i].netName, nullptr));
        const Reply<xcb_get_property_reply_t> name(xcb_get_property_reply(connection, cookies[i].name, nullptr));
        const Reply<xcb_get_property_reply_t> pid(xcb_get_property_reply(connection, cookies[i].pid, nullptr));
        // Format and length are checked before the value is read as a number. A window that states
        // no process id is kept.
        if (pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) == 4
            && *static_cast<const quint32 *>(xcb_get_property_value(pid.get())) == ownPid)
            continue;
        QString title = propertyText(netName.get(), true);
        // The older WM_NAME is used only when the UTF-8 name is missing or empty; its STRING type
        // is Latin-1.
        if (title.isEmpty())
            title = propertyText(name.get(), false);
        // Turns runs of whitespace into one space and trims the ends, so a title of blanks only
        // becomes empty and its window is skipped.
        title = title.simplified();
        if (title.isEmpty())
            continue;
        sources.append({ShareSource::Kind::Window, windows[i], {}, title});
    }
    return sources;
}

} // namespace zarimok

namespace zarimok {

std::optional<X11ShareSourceList> listX11ShareSources(quint32 ownPid)
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns a connection object even on failure, and that one has to be disconnected
    // too. Ownership is therefore taken before the error check.
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> owned(connection, &xcb_disconnect);
    xcb_screen_t *screen = xcb_connection_has_error(connection) ? nullptr : defaultX11Screen(connection, screenNumber);
    if (!screen)
        return {};
    // Both lists hold plain values, so they outlive the connection, which closes on return.
    return X11ShareSourceList{listX11Screens(connection, screen), listX11Windows(connection, screen, ownPid)};
}

} // namespace zarimok
