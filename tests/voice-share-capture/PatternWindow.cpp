/*
 * Opens a separate X connection and builds a top-level window covered by four coloured child
 * windows. The server paints the backgrounds, so no expose events need handling here. The
 * constructor waits for the server before returning, while withdraw and destroy only flush their
 * requests.
 */
#include "PatternWindow.h"

#include <cstring>

namespace zarimok::test {

const QColor PatternWindow::topLeft(0xe0, 0x20, 0x20);
const QColor PatternWindow::topRight(0x20, 0xc0, 0x40);
const QColor PatternWindow::bottomLeft(0x30, 0x40, 0xe0);
const QColor PatternWindow::bottomRight(0xf0, 0xf0, 0x60);

namespace {

// Drops the alpha byte that QColor::rgb() sets: topLeft gives 0xffe02020, which becomes the pixel
// 0xe02020. This relies on a visual that lays out its pixels as RGB.
uint32_t pixelOf(const QColor &colour)
{
    return colour.rgb() & 0xffffffu;
}

void setText(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type, const QByteArray &text)
{
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, type, 8, uint32_t(text.size()), text.constData());
}

// Waits for the server's answer. The 0 asks for the atom to be created if it does not exist, and a
// failed request gives XCB_NONE. The reply is allocated by xcb and must be freed here.
xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : XCB_NONE;
    free(reply);
    return value;
}

} // namespace

PatternWindow::PatternWindow(const QString &title, const QRect &geometry)
    : m_geometry(geometry)
{
    m_connection = xcb_connect(nullptr, nullptr);
    // On failure m_window stays XCB_NONE, so isOpen() tells the caller. The connection object
    // still exists and is released in the destructor.
    if (xcb_connection_has_error(m_connection))
        return;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    m_window = xcb_generate_id(m_connection);
    const uint32_t values[] = {screen->black_pixel};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, int16_t(geometry.x()),
                      int16_t(geometry.y()), uint16_t(geometry.width()), uint16_t(geometry.height()), 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
    const QByteArray utf8 = title.toUtf8();
    setText(m_connection, m_window, atom(m_connection, "_NET_WM_NAME"), atom(m_connection, "UTF8_STRING"), utf8);
    // The older property holds Latin-1, so characters outside it survive only in _NET_WM_NAME.
    setText(m_connection, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title.toLatin1());

    // The right and bottom quadrants take the remainder of an odd size: a width of 101 splits into
    // 50 and 51, leaving no uncovered strip.
    const int halfWidth = geometry.width() / 2;
    const int halfHeight = geometry.height() / 2;
    const struct
    {
        QRect area;
        QColor colour;
    } quadrants[] = {
        {QRect(0, 0, halfWidth, halfHeight), topLeft},
        {QRect(halfWidth, 0, geometry.width() - halfWidth, halfHeight), topRight},
        {QRect(0, halfHeight, halfWidth, geometry.height() - halfHeight), bottomLeft},
        {QRect(halfWidth, halfHeight, geometry.width() - halfWidth, geometry.height() - halfHeight), bottomRight},
    };
    for (const auto &quadrant : quadrants) {
        const xcb_window_t child = xcb_generate_id(m_connection);
        const uint32_t background[] = {pixelOf(quadrant.colour)};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, child, m_window, int16_t(quadrant.area.x()),
                          int16_t(quadrant.area.y()), uint16_t(quadrant.area.width()),
                          uint16_t(quadrant.area.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL, background);
        // A child mapped under an unmapped parent stays hidden, so the quadrants appear together
        // when the parent is mapped below.
        xcb_map_window(m_connection, child);
    }
    xcb_map_window(m_connection, m_window);
    // A round trip: the window is mapped and drawn once this returns.
    free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

PatternWindow::~PatternWindow()
{
    // Closing the connection also makes the server destroy the windows created on it.
    xcb_disconnect(m_connection);
}

// The window still exists afterwards, so isOpen() stays true.
void PatternWindow::withdraw()
{
    xcb_unmap_window(m_connection, m_window);
    xcb_flush(m_connection);
}

// The server destroys the four children along with their parent. Clearing the id makes isOpen()
// false.
void PatternWindow::destroy()
{
    xcb_destroy_window(m_connection, m_window);
    xcb_flush(m_connection);
    m_window = XCB_NONE;
}

} // namespace zarimok::test
