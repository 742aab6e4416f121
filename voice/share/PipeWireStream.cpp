/*
 * Receives a screen cast from a PipeWire remote, converts the pictures that are due to opaque BGRA
 * and hands them to the consumer slot. start() builds loop, context, core and stream in that order
 * and launches the thread last; PipeWire then calls the static callbacks with the object as
 * `self`. paramChanged() stores the negotiated format and size that process() needs to read a
 * buffer. Stream state changes and core errors both lead to stopped(), which reports at most one
 * end. Failures inside start() call the failed handler directly, on the caller's thread.
 */
#include "PipeWireStream.h"

#include "ConsumerSlot.h"
#include "ShareCaptureLog.h"

#include <pipewire/pipewire.h>
#include <spa/param/video/format-utils.h>
#include <spa/pod/builder.h>

#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

namespace zarimok {
namespace {

using Clock = std::chrono::steady_clock;

void initPipeWireOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

// The formats the portal's producers offer for screen content; all are 32-bit.
const spa_pod *buildVideoFormats(spa_pod_builder *b, int frameRate)
{
    spa_pod_frame object;
    spa_pod_frame choice;
    spa_pod_builder_push_object(b, &object, SPA_TYPE_OBJECT_Format, SPA_PARAM_EnumFormat);
    spa_pod_builder_prop(b, SPA_FORMAT_mediaType, 0);
    spa_pod_builder_id(b, SPA_MEDIA_TYPE_video);
    spa_pod_builder_prop(b, SPA_FORMAT_mediaSubtype, 0);
    spa_pod_builder_id(b, SPA_MEDIA_SUBTYPE_raw);

    spa_pod_builder_prop(b, SPA_FORMAT_VIDEO_format, 0);
    // The first value of an Enum choice is its default and the alternatives follow, which is why
    // BGRx stands twice.
    spa_pod_builder_push_choice(b, &choice, SPA_CHOICE_Enum, 0);
    for (const uint32_t format : {SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRx, SPA_VIDEO_FORMAT_BGRA,
                                  SPA_VIDEO_FORMAT_RGBx, SPA_VIDEO_FORMAT_RGBA})
        spa_pod_builder_id(b, format);
    spa_pod_builder_pop(b, &choice);

    spa_pod_builder_prop(b, SPA_FORMAT_VIDEO_size, 0);
    // A Range choice takes default, minimum and maximum in that order: 1920x1080 is preferred, and
    // anything from 1x1 to 16384x16384 is accepted.
    spa_pod_builder_push_choice(b, &choice, SPA_CHOICE_Range, 0);
    spa_pod_builder_rectangle(b, 1920, 1080);
    spa_pod_builder_rectangle(b, 1, 1);
    spa_pod_builder_rectangle(b, 16384, 16384);
    spa_pod_builder_pop(b, &choice);

    // Producers that pace by damage announce 0/1; the cap is applied here as well.
    spa_pod_builder_prop(b, SPA_FORMAT_VIDEO_framerate, 0);
    spa_pod_builder_push_choice(b, &choice, SPA_CHOICE_Range, 0);
    spa_pod_builder_fraction(b, uint32_t(frameRate), 1);
    spa_pod_builder_fraction(b, 0, 1);
    spa_pod_builder_fraction(b, uint32_t(frameRate), 1);
    spa_pod_builder_pop(b, &choice);
    return static_cast<const spa_pod *>(spa_pod_builder_pop(b, &object));
}

// Mapped memory only: the picture is read by the processor, not by a GPU.
const spa_pod *buildBufferTypes(spa_pod_builder *b)
{
    spa_pod_frame object;
    spa_pod_builder_push_object(b, &object, SPA_TYPE_OBJECT_ParamBuffers, SPA_PARAM_Buffers);
    spa_pod_builder_prop(b, SPA_PARAM_BUFFERS_dataType, 0);
    // dataType is a mask with one bit per memory type, so both kinds are accepted.
    spa_pod_builder_int(b, (1 << SPA_DATA_MemPtr) | (1 << SPA_DATA_MemFd));
    return static_cast<const spa_pod *>(spa_pod_builder_pop(b, &object));
}

// Writes one row as opaque BGRA, whatever the source's fourth byte holds. On a little-endian
// machine the RGBx bytes 11 22 33 00 read as 0x00332211; swapping the outer colours gives
// 0x00112233 and the alpha 0xff112233, stored as 33 22 11 ff.
void convertRow(const uint8_t *from, uint8_t *to, int width, bool swapRedBlue)
{
    const auto *in = reinterpret_cast<const uint32_t *>(from);
    auto *out = reinterpret_cast<uint32_t *>(to);
    for (int x = 0; x < width; ++x) {
        uint32_t p = in[x];
        if (swapRedBlue)
            p = (p & 0xff00ff00u) | ((p & 0xffu) << 16) | ((p >> 16) & 0xffu);
        out[x] = p | 0xff000000u;
    }
}

} // namespace

// Builds the callback tables. It is a friend of PipeWireStream so that it can reach the private
// static callbacks, and the lambda turns PipeWire's state enum into the plain ints that the header
// can declare without including PipeWire.
struct PipeWireStreamEvents
{
    static pw_stream_events make()
    {
        pw_stream_events events{};
        events.version = PW_VERSION_STREAM_EVENTS;
        events.state_changed = [](void *self, pw_stream_state old, pw_stream_state state, const char *error) {
            PipeWireStream::stateChanged(self, int(old), int(state), error);
        };
        events.param_changed = &PipeWireStream::paramChanged;
        events.process = &PipeWireStream::process;
        return events;
    }

    static pw_core_events makeCore()
    {
        pw_core_events events{};
        events.version = PW_VERSION_CORE_EVENTS;
        events.error = &PipeWireStream::coreError;
        return events;
    }
};

namespace {
// PipeWire keeps pointers to these tables instead of copying them, so they have to outlive every
// stream; hence the static storage.
const pw_stream_events streamEvents = PipeWireStreamEvents::make();
const pw_core_events coreEvents = PipeWireStreamEvents::makeCore();
} // namespace

// The rate is clamped to 1..240 because process() divides by it: the period between frames then
// lies between 1000000 and 4166 microseconds.
PipeWireStream::PipeWireStream(int remoteFd, std::uint32_t nodeId, int frameRate, ConsumerSlot &slot,
                               Handlers handlers)
    : m_remoteFd(remoteFd)
    , m_nodeId(nodeId)
    , m_frameRate(qBound(1, frameRate, 240))
    , m_slot(slot)
    , m_handlers(std::move(handlers))
    , m_listener(new spa_hook{})
    , m_coreListener(new spa_hook{})
{
}

// start() may have given up at any step, so each part is checked before it is released. The thread
// is stopped first, so that no callback runs on it while the stream, core and context go away, in
// the reverse order of their creation.
PipeWireStream::~PipeWireStream()
{
    if (m_loop)
        pw_thread_loop_stop(m_loop);
    if (m_stream)
        pw_stream_destroy(m_stream);
    if (m_core) {
        spa_hook_remove(m_coreListener);
        pw_core_disconnect(m_core);
    }
    if (m_context)
        pw_context_destroy(m_context);
    if (m_loop)
        pw_thread_loop_destroy(m_loop);
    // Still set only if start() never handed the descriptor to the core; otherwise it is -1 here
    // and closing it is the core's job.
    if (m_remoteFd >= 0)
        close(m_remoteFd);
    delete m_listener;
    delete m_coreListener;
}

void PipeWireStream::start()
{
    initPipeWireOnce();
    m_loop = pw_thread_loop_new("zarimok-share", nullptr);
    if (!m_loop) {
        m_handlers.failed(QStringLiteral("no PipeWire thread loop"));
        return;
    }
    m_context = pw_context_new(pw_thread_loop_get_loop(m_loop), nullptr, 0);
    // The core owns the descriptor from here, also when connecting fails.
    m_core = m_context ? pw_context_connect_fd(m_context, std::exchange(m_remoteFd, -1), nullptr, 0) : nullptr;
    if (!m_core) {
        m_handlers.failed(QStringLiteral("the portal's PipeWire remote does not answer"));
        return;
    }
    pw_core_add_listener(m_core, m_coreListener, &coreEvents, this);
    m_stream = pw_stream_new(m_core, "Zarimok ekran paylaşımı",
                             pw_properties_new(PW_KEY_MEDIA_TYPE, "Video", PW_KEY_MEDIA_CATEGORY, "Capture",
                                               PW_KEY_MEDIA_ROLE, "Screen", nullptr));
    if (!m_stream) {
        m_handlers.failed(QStringLiteral("no PipeWire stream"));
        return;
    }
    pw_stream_add_listener(m_stream, m_listener, &streamEvents, this);
    // The pod is built inside this stack buffer, so the buffer has to stay in scope until
    // pw_stream_connect() returns.
    uint8_t buffer[1024];
    spa_pod_builder builder;
    spa_pod_builder_init(&builder, buffer, sizeof buffer);
    const spa_pod *params[] = {buildVideoFormats(&builder, m_frameRate)};
    // MAP_BUFFERS makes PipeWire map the memory, so process() can read it through a plain pointer.
    // Without RT_PROCESS, process() runs on the loop's thread like paramChanged(), so the two
    // share the size and the conversion buffer without a lock.
    const auto flags = pw_stream_flags(PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS);
    if (pw_stream_connect(m_stream, PW_DIRECTION_INPUT, m_nodeId, flags, params, 1) < 0) {
        m_handlers.failed(QStringLiteral("the portal's PipeWire node cannot be connected"));
        return;
    }
    // The thread starts last: until here no callback can run on it, so the setup above needs no
    // loop lock.
    pw_thread_loop_start(m_loop);
}

void PipeWireStream::stateChanged(void *self, int, int state, const char *error)
{
    auto *stream = static_cast<PipeWireStream *>(self);
    // The stream can pause and resume; m_streaming makes running() fire for the first time only,
    // and it stays set so that stopped() can tell an end from a failed start.
    if (state == PW_STREAM_STATE_STREAMING && !stream->m_streaming) {
        stream->m_streaming = true;
        qCInfo(lcShareCapture) << "portal stream running";
        stream->m_handlers.running();
        return;
    }
    if (state == PW_STREAM_STATE_ERROR || state == PW_STREAM_STATE_UNCONNECTED)
        stream->stopped(error ? error : "unconnected");
}

void PipeWireStream::coreError(void *self, std::uint32_t id, int, int res, const char *message)
{
    // The remote hung up (the portal or PipeWire went away): nothing more will come.
    if (id == PW_ID_CORE && res == -EPIPE)
        static_cast<PipeWireStream *>(self)->stopped(message ? message : "the remote hung up");
}

// A lost connection can show up both as a core error and as a state change; m_reported lets the
// first one through. A stream that has run reports ended(), one that never did reports failed()
// with the reason.
void PipeWireStream::stopped(const char *why)
{
    if (m_reported)
        return;
    m_reported = true;
    qCInfo(lcShareCapture) << "portal stream stopped:" << why;
    if (m_streaming)
        m_handlers.ended();
    else
        m_handlers.failed(QString::fromUtf8(why));
}

void PipeWireStream::paramChanged(void *self, std::uint32_t id, const spa_pod *param)
{
    auto *stream = static_cast<PipeWireStream *>(self);
    // Other parameters are of no interest, and a null one means the format was cleared, so the
    // last values stay.
    if (id != SPA_PARAM_Format || !param)
        return;
    spa_video_info_raw info{};
    if (spa_format_video_raw_parse(param, &info) < 0)
        return;
    stream->m_format = info.format;
    stream->m_width = int(info.size.width);
    stream->m_height = int(info.size.height);
    // Four bytes per pixel without row padding: 1920x1080 takes 8294400 bytes. Sizing it here
    // spares process() an allocation per frame.
    stream->m_converted.assign(size_t(stream->m_width) * size_t(stream->m_height) * 4, 0);
    uint8_t buffer[256];
    spa_pod_builder builder;
    spa_pod_builder_init(&builder, buffer, sizeof buffer);
    const spa_pod *params[] = {buildBufferTypes(&builder)};
    pw_stream_update_params(stream->m_stream, params, 1);
}

void PipeWireStream::process(void *self)
{
    auto *stream = static_cast<PipeWireStream *>(self);
    pw_buffer *buffer = pw_stream_dequeue_buffer(stream->m_stream);
    if (!buffer)
        return;
    const spa_data &data = buffer->buffer->datas[0];
    const auto now = Clock::now();
    // At 30 frames per second the period is 33333 microseconds and the tolerance 8333. With a 60
    // Hz producer, a first picture at 0 sets the next slot to 24999; the one at 16667 is taken
    // (25000 reaches it) and moves the slot to 58332, the one at 33333 is dropped and the one at
    // 50000 taken.
    const auto period = std::chrono::microseconds(1000000 / stream->m_frameRate);
    // Producers send at the display's rate with some jitter: a frame a little early for its
    // slot takes it, and the slots themselves keep the average at the cap.
    const bool due = now + period / 4 >= stream->m_nextFrame;
    const bool whole = data.data && data.chunk && data.chunk->size > 0
                       && !(data.chunk->flags & SPA_CHUNK_FLAG_CORRUPTED) && stream->m_width > 0;
    // A corrupted or empty buffer does not use up the slot, so the next whole picture can still
    // take it.
    if (due && whole) {
        const int stride = data.chunk->stride > 0 ? data.chunk->stride : stream->m_width * 4;
        const auto *source = static_cast<const uint8_t *>(data.data) + data.chunk->offset;
        const bool swap = stream->m_format == SPA_VIDEO_FORMAT_RGBx || stream->m_format == SPA_VIDEO_FORMAT_RGBA;
        // Reads no more rows than the chunk holds: with a stride of 7680, a chunk of 4147200 bytes
        // gives 540 rows even if the height is 1080.
        const int rows = qMin<qint64>(stream->m_height, (qint64(data.chunk->size)) / stride);
        for (int y = 0; y < rows; ++y)
            convertRow(source + size_t(y) * stride, stream->m_converted.data() + size_t(y) * stream->m_width * 4,
                       stream->m_width, swap);
        CapturedVideoFrame frame;
        frame.data = stream->m_converted.data();
        frame.size = QSize(stream->m_width, stream->m_height);
        frame.stride = stream->m_width * 4;
        // The time is that of arrival on the steady clock, not one supplied by the producer.
        frame.timestampUs = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
        stream->m_slot.deliver(frame);
        // After a quiet spell (a still screen sends nothing) the slots start again from now.
        stream->m_nextFrame = std::max(stream->m_nextFrame + period, now + period * 3 / 4);
    }
    // Skipped pictures come through here too: a buffer that is not given back is lost to the
    // producer, and the stream would run dry.
    pw_stream_queue_buffer(stream->m_stream, buffer);
}

} // namespace zarimok
