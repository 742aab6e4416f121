/*
 * Captures one screen or window on a thread of its own with a private X connection. run() sets up
 * the event subscriptions and the way to read pixels, then loops in poll(), woken by X events, by
 * the wake pipe or by the time for the next frame. Events update the session's size, visibility
 * and area, and each grab reads that state, so events are handled before grabbing. Frames go to
 * the consumer slot and the outcome to the handlers, both called from the capture thread.
 */
#include "X11FrameGrabber.h"

#include "ConsumerSlot.h"
#include "ShareCaptureLog.h"

#include <xcb/composite.h>
#include <xcb/randr.h>
#include <xcb/shm.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>
#include <cstdlib>
#include <cstring>

namespace zarimok {
namespace {

using Clock = std::chrono::steady_clock;

// xcb replies are allocated with malloc, so they must go back through free() and not delete.
struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};
template<typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// A shared-memory segment the X server writes images into.
class ShmImage
{
public:
    ShmImage() = default;
    // A copy would detach the same segment twice.
    ShmImage(const ShmImage &) = delete;
    ShmImage &operator=(const ShmImage &) = delete;
    ~ShmImage() { release(); }

    // Needs the connection still open if the server is attached. Resetting the fields makes a
    // second call harmless, which the destructor relies on.
    void release()
    {
        if (m_segment != XCB_NONE)
            xcb_shm_detach(m_connection, m_segment);
        if (m_data)
            shmdt(m_data);
        m_segment = XCB_NONE;
        m_data = nullptr;
        m_size = 0;
    }

    // Grows the segment to hold `bytes`; false when the server cannot attach it.
    bool reserve(xcb_connection_t *connection, size_t bytes)
    {
        // The segment never shrinks: after a 1920 × 1080 image (8,294,400 bytes), a 1280 × 720 one
        // (3,686,400 bytes) reuses it.
        if (bytes <= m_size)
            return true;
        release();
        const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (id < 0)
            return false;
        void *address = shmat(id, nullptr, 0);
        // shmat() reports failure as -1, not as null.
        if (address == reinterpret_cast<void *>(-1)) {
            shmctl(id, IPC_RMID, nullptr);
            return false;
        }
        m_connection = connection;
        m_segment = xcb_generate_id(connection);
        // The checked request waits for the server's answer, so the segment is not marked removed
        // while the server still has to find it by id.
        xcb_generic_error_t *error =
            xcb_request_check(connection, xcb_shm_attach_checked(connection, m_segment, id, 0));
        // Once both sides are attached, marking it removed frees it when either exits.
        shmctl(id, IPC_RMID, nullptr);
        m_data = static_cast<uint8_t *>(address);
        if (error) {
            std::free(error);
            // The server never attached, so release() must undo only our own side.
            m_segment = XCB_NONE;
            release();
            return false;
        }
        m_size = bytes;
        return true;
    }

    xcb_shm_seg_t segment() const { return m_segment; }
    uint8_t *data() const { return m_data; }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_shm_seg_t m_segment = XCB_NONE;
    uint8_t *m_data = nullptr;
    size_t m_size = 0;
};

// Waits for the server's answer if it is not in yet. The data belongs to the connection's cache
// and must not be freed.
bool hasExtension(xcb_connection_t *connection, xcb_extension_t *extension)
{
    const xcb_query_extension_reply_t *data = xcb_get_extension_data(connection, extension);
    return data && data->present;
}

// The wire format of a 24- or 32-bit image is 32 bits a pixel with an unused or
// premultiplied top byte: the frame is declared opaque.
void makeOpaque(uint8_t *pixels, int width, int height)
{
    auto *p = reinterpret_cast<uint32_t *>(pixels);
    const size_t count = size_t(width) * size_t(height);
    // Only the top byte changes: 0x00112233 becomes 0xff112233.
    for (size_t i = 0; i < count; ++i)
        p[i] |= 0xff000000u;
}

} // namespace

// What the capture thread knows of the X side. It lives on run()'s stack, so its destructor cleans
// up on every return.
struct X11FrameGrabber::Session
{
    xcb_connection_t *connection = nullptr;
    xcb_screen_t *screen = nullptr;
    bool shm = false;
    bool composite = false;
    uint8_t randrEvent = 0;
    ShmImage image;
    // The window's off-screen picture while composited, re-named after each resize or map.
    xcb_pixmap_t pixmap = XCB_NONE;
    QSize windowSize;
    bool windowVisible = true;
    QRect screenArea;

    // Pixmap and segment are given back while the connection is open. The image's own destructor
    // runs after this and finds nothing left to detach.
    ~Session()
    {
        if (connection) {
            if (pixmap != XCB_NONE)
                xcb_free_pixmap(connection, pixmap);
            image.release();
            xcb_disconnect(connection);
        }
    }
};

// The rate is kept within 1 to 240, so that run() can divide by it. The slot is held by reference
// and must outlive the grabber.
X11FrameGrabber::X11FrameGrabber(const ShareSource &source, int frameRate, ConsumerSlot &slot,
                                 Handlers handlers)
    : m_source(source)
    , m_frameRate(qBound(1, frameRate, 240))
    , m_slot(slot)
    , m_handlers(std::move(handlers))
{
}

// The byte wakes the thread from poll() at once instead of at its next frame. The pipe is closed
// after the join because the thread polls it until it returns. Must not run on the capture thread,
// which cannot join itself.
X11FrameGrabber::~X11FrameGrabber()
{
    if (m_thread.joinable()) {
        const char stop = 1;
        [[maybe_unused]] const ssize_t written = write(m_wakePipe[1], &stop, 1);
        m_thread.join();
    }
    for (const int fd : m_wakePipe) {
        if (fd >= 0)
            close(fd);
    }
}

void X11FrameGrabber::start()
{
    // A failure here is reported on the caller's thread, before start() returns; no capture thread
    // exists then.
    if (pipe2(m_wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        m_handlers.failed(QStringLiteral("no pipe for the capture thread"));
        return;
    }
    m_thread = std::thread([this] { run(); });
}

namespace {

// What one pass over the X events decided.
enum class EventOutcome { Continue, Ended };

} // namespace

void X11FrameGrabber::run()
{
    Session s;
    int screenNumber = 0;
    s.connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(s.connection)) {
        m_handlers.failed(QStringLiteral("the X display cannot be opened"));
        return;
    }
    s.screen = defaultX11Screen(s.connection, screenNumber);
    // Asking for all three at once saves waiting a round trip for each extension.
    xcb_prefetch_extension_data(s.connection, &xcb_shm_id);
    xcb_prefetch_extension_data(s.connection, &xcb_composite_id);
    xcb_prefetch_extension_data(s.connection, &xcb_randr_id);
    s.shm = hasExtension(s.connection, &xcb_shm_id);
    const bool isWindow = m_source.kind == ShareSource::Kind::Window;

    if (isWindow) {
        // Events are selected before the size is read, so a resize in between still arrives as an
        // event. The checked request also shows whether the window exists.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_generic_error_t *error = xcb_request_check(
            s.connection, xcb_change_window_attributes_checked(s.connection, m_source.id, XCB_CW_EVENT_MASK, &mask));
        if (error) {
            std::free(error);
            m_handlers.failed(QStringLiteral("the window is gone"));
            return;
        }
        const Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(s.connection, xcb_get_geometry(s.connection, m_source.id), nullptr));
        if (!geometry) {
            m_handlers.failed(QStringLiteral("the window is gone"));
            return;
        }
        s.windowSize = QSize(geometry->width, geometry->height);
        if (hasExtension(s.connection, &xcb_composite_id)) {
            // Naming a window's pixmap needs Composite 0.2: 0.1 fails the test, 0.2 and 1.0 pass.
            const Reply<xcb_composite_query_version_reply_t> version(xcb_composite_query_version_reply(
                s.connection, xcb_composite_query_version(s.connection, 0, 2), nullptr));
            s.composite = version && (version->major_version > 0 || version->minor_version >= 2);
        }
        if (s.composite) {
            // Automatic redirection keeps the window's picture off-screen for us and may
            // stand next to a compositing manager's own.
            xcb_composite_redirect_window(s.connection, m_source.id, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
        }
    } else {
        s.screenArea = m_source.area;
        if (hasExtension(s.connection, &xcb_randr_id)) {
            // RandR events are numbered from this base; 0 stands for no RandR, and the area then
            // stays as picked.
            s.randrEvent = xcb_get_extension_data(s.connection, &xcb_randr_id)->first_event;
            xcb_randr_select_input(s.connection, s.screen->root,
                                   XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE
                                       | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
        }
    }
    // Requests sent without waiting for a reply could otherwise stay in xcb's buffer.
    xcb_flush(s.connection);
    qCInfo(lcShareCapture) << "X11 capture of" << (isWindow ? "window" : "screen") << m_source.title
                           << "at up to" << m_frameRate << "frames/s;" << (s.shm ? "shared memory" : "plain images")
                           << (isWindow ? (s.composite ? "from the composited window" : "from the screen area") : "");
    // Reported once setup is done, before the first frame is grabbed.
    m_handlers.running();

    // 60 frames/s gives 16,666 µs.
    const auto period = std::chrono::microseconds(1000000 / m_frameRate);
    auto next = Clock::now();
    std::vector<uint8_t> plainBuffer;

    // A named pixmap keeps the size and content it had when named, so a resized or newly mapped
    // window needs a new one. On failure it stays XCB_NONE, and grab() falls back to the screen
    // area.
    const auto nameWindowPixmap = [&] {
        if (s.pixmap != XCB_NONE)
            xcb_free_pixmap(s.connection, s.pixmap);
        s.pixmap = xcb_generate_id(s.connection);
        xcb_generic_error_t *error = xcb_request_check(
            s.connection, xcb_composite_name_window_pixmap_checked(s.connection, m_source.id, s.pixmap));
        if (error) {
            std::free(error);
            s.pixmap = XCB_NONE;
        }
    };
    if (isWindow && s.composite)
        nameWindowPixmap();

    // A window unmapped by its owner (withdrawn) is gone; one unmapped by the window
    // manager for minimising keeps its WM_STATE and comes back.
    const auto isWithdrawn = [&] {
        // The 1 asks for the atom only if it already exists. Without it no window can carry the
        // property, which counts as withdrawn.
        const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(s.connection, 1, 8, "WM_STATE");
        const Reply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(s.connection, cookie, nullptr));
        if (!atom || atom->atom == XCB_NONE)
            return true;
        const Reply<xcb_get_property_reply_t> state(xcb_get_property_reply(
            s.connection, xcb_get_property(s.connection, 0, m_source.id, atom->atom, atom->atom, 0, 2), nullptr));
        if (!state || state->format != 32 || xcb_get_property_value_length(state.get()) < 4)
            return true;
        const uint32_t value = *static_cast<const uint32_t *>(xcb_get_property_value(state.get()));
        return value == 0; // WithdrawnState
    };

    const auto handleEvents = [&]() -> EventOutcome {
        // Takes every queued event without blocking, so that a grab sees the latest state.
        while (xcb_generic_event_t *event = xcb_poll_for_event(s.connection)) {
            const Reply<xcb_generic_event_t> owned(event);
            // The top bit marks events sent by another client; they are treated like the server's
            // own.
            const uint8_t type = event->response_type & 0x7f;
            if (isWindow) {
                if (type == XCB_DESTROY_NOTIFY)
                    return EventOutcome::Ended;
                if (type == XCB_UNMAP_NOTIFY) {
                    if (isWithdrawn())
                        return EventOutcome::Ended;
                    // Minimised: grab() delivers nothing until the window is mapped again.
                    s.windowVisible = false;
                } else if (type == XCB_MAP_NOTIFY) {
                    s.windowVisible = true;
                    if (s.composite)
                        nameWindowPixmap();
                } else if (type == XCB_CONFIGURE_NOTIFY) {
                    const auto *configure = reinterpret_cast<xcb_configure_notify_event_t *>(event);
                    const QSize size(configure->width, configure->height);
                    // Moves raise this event too, but leave the pixmap valid.
                    if (size != s.windowSize) {
                        s.windowSize = size;
                        if (s.composite)
                            nameWindowPixmap();
                    }
                }
            } else if (s.randrEvent != 0
                       && (type == s.randrEvent + XCB_RANDR_SCREEN_CHANGE_NOTIFY
                           || type == s.randrEvent + XCB_RANDR_NOTIFY)) {
                // The screen is found again by id, so a moved or resized one is followed; one no
                // longer listed ends the capture.
                const QList<ShareSource> screens = listX11Screens(s.connection, s.screen);
                const auto same = std::find_if(screens.cbegin(), screens.cend(),
                                               [&](const ShareSource &other) { return other.id == m_source.id; });
                if (same == screens.cend())
                    return EventOutcome::Ended;
                s.screenArea = same->area;
            }
        }
        // xcb_poll_for_event() returns null for an empty queue and for a broken connection alike.
        return xcb_connection_has_error(s.connection) ? EventOutcome::Ended : EventOutcome::Continue;
    };

    const auto grab = [&] {
        xcb_drawable_t drawable = s.screen->root;
        QRect area = s.screenArea;
        if (isWindow) {
            if (!s.windowVisible || s.windowSize.isEmpty())
                return;
            if (s.composite && s.pixmap != XCB_NONE) {
                drawable = s.pixmap;
                area = QRect(QPoint(0, 0), s.windowSize);
            } else {
                // Without a pixmap the window is read from the root where it stands, including
                // whatever covers it. The area is clipped because the server refuses an image
                // reaching outside the root: a window 800 wide at x = -100 is read from 0, 700
                // wide.
                const Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
                    s.connection, xcb_translate_coordinates(s.connection, m_source.id, s.screen->root, 0, 0), nullptr));
                if (!origin)
                    return;
                area = QRect(QPoint(origin->dst_x, origin->dst_y), s.windowSize)
                           .intersected(QRect(0, 0, s.screen->width_in_pixels, s.screen->height_in_pixels));
            }
        }
        if (area.isEmpty())
            return;
        const size_t bytes = size_t(area.width()) * size_t(area.height()) * 4;
        uint8_t *pixels = nullptr;
        // If the segment cannot be had, this frame is fetched as a plain image.
        if (s.shm && s.image.reserve(s.connection, bytes)) {
            const Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
                s.connection,
                xcb_shm_get_image(s.connection, drawable, area.x(), area.y(), area.width(), area.height(), ~0u,
                                  XCB_IMAGE_FORMAT_Z_PIXMAP, s.image.segment(), 0),
                nullptr));
            // The source can change between the last event and this request. A failed or short
            // reply costs one frame, not the capture.
            if (!reply || reply->size < bytes)
                return;
            pixels = s.image.data();
        } else {
            const Reply<xcb_get_image_reply_t> reply(xcb_get_image_reply(
                s.connection,
                xcb_get_image(s.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, area.x(), area.y(), area.width(),
                              area.height(), ~0u),
                nullptr));
            if (!reply || size_t(xcb_get_image_data_length(reply.get())) < bytes)
                return;
            // The reply is freed at the end of this block, so the pixels move to a buffer that
            // outlives it.
            plainBuffer.assign(xcb_get_image_data(reply.get()), xcb_get_image_data(reply.get()) + bytes);
            pixels = plainBuffer.data();
        }
        makeOpaque(pixels, area.width(), area.height());
        // The frame points into the shared segment or the plain buffer, which the next grab
        // overwrites.
        CapturedVideoFrame frame;
        frame.data = pixels;
        frame.size = area.size();
        frame.stride = area.width() * 4;
        frame.timestampUs =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
        m_slot.deliver(frame);
    };

    pollfd fds[2] = {{xcb_get_file_descriptor(s.connection), POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
    for (;;) {
        // Rounded up, because rounding 0.4 ms down to 0 would spin until the frame is due. A time
        // already past becomes 0, as a negative timeout would make poll() wait without limit.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now());
        poll(fds, 2, int(std::max<std::chrono::milliseconds::rep>(0, wait.count())));
        // The destructor asked for the stop, so no handler is called.
        if (fds[1].revents != 0)
            return;
        // Runs on timeouts too: waiting for a reply can leave events in xcb's queue while the
        // socket has nothing more to read.
        if (handleEvents() == EventOutcome::Ended) {
            qCInfo(lcShareCapture) << "X11 capture source ended:" << m_source.title;
            m_handlers.ended();
            return;
        }
        const auto now = Clock::now();
        // An X event woke the loop early; the frame keeps its time.
        if (now < next)
            continue;
        grab();
        // Late wake-ups are not caught up with a burst: the rate stays at or below the cap.
        next += period;
        // With a 16 ms period, a wake-up 50 ms late would leave three frames due at once; instead
        // the next one comes a full period from now.
        if (next < now)
            next = now + period;
    }
}

} // namespace zarimok
