#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

#include <xcb/xcb.h>

namespace zarimok {

// A screen or a top-level window that X11 capture can share.
struct ShareSource
{
    enum class Kind { Screen, Window };

    Kind kind = Kind::Screen;
    // The window, or the monitor's name atom (none when the server has one screen only).
    quint32 id = 0;
    // For a screen, its area of the root window.
    QRect area;
    QString title;

    friend bool operator==(const ShareSource &, const ShareSource &) = default;
};

// The atoms the listing and the capture look up, interned in one round trip.
struct X11Atoms
{
    xcb_atom_t netClientList = XCB_NONE;
    xcb_atom_t netWmName = XCB_NONE;
    xcb_atom_t netWmPid = XCB_NONE;
    xcb_atom_t utf8String = XCB_NONE;

    static X11Atoms intern(xcb_connection_t *connection);
};

// The screen's monitors (RandR), else the whole screen as one.
QList<ShareSource> listX11Screens(xcb_connection_t *connection, xcb_screen_t *screen);

// The top-level windows with a title, in stacking order of the window manager's list
// (or of the root's children without one), leaving out the windows of process `ownPid`.
QList<ShareSource> listX11Windows(xcb_connection_t *connection, xcb_screen_t *screen, quint32 ownPid);

// Everything the picker offers, from a connection of its own to the default display; none
// when the display cannot be opened. Blocks on the X server: run it off the UI thread.
struct X11ShareSourceList
{
    QList<ShareSource> screens;
    QList<ShareSource> windows;
};
std::optional<X11ShareSourceList> listX11ShareSources(quint32 ownPid);

// The first screen of the connection's default display.
xcb_screen_t *defaultX11Screen(xcb_connection_t *connection, int screenNumber);

} // namespace zarimok
