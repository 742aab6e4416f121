#pragma once

#include <QColor>
#include <QRect>
#include <QString>

#include <xcb/xcb.h>

namespace zarimok::test {

// A top-level X window showing four quadrants of known colours, drawn by the X server
// itself (each quadrant is a child window with a background colour), on a connection of
// its own, so it is not a window of the process under test as far as X is concerned.
class PatternWindow
{
public:
    static const QColor topLeft;
    static const QColor topRight;
    static const QColor bottomLeft;
    static const QColor bottomRight;

    PatternWindow(const QString &title, const QRect &geometry);
    ~PatternWindow();

    bool isOpen() const { return m_window != XCB_NONE; }
    QRect geometry() const { return m_geometry; }
    // Withdraws the window (unmaps it as its owner, not as a minimise).
    void withdraw();
    void destroy();

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window = XCB_NONE;
    QRect m_geometry;
};

} // namespace zarimok::test
