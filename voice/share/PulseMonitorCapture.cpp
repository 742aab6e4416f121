/*
 * Recording comes up through a chain of callbacks on the PulseAudio loop's thread: open() connects
 * a context, its ready state asks for the default sink, the sink's reply opens a record stream on
 * that sink's monitor, and the stream's ready state reports success. Each readable piece then only
 * says how many frames have passed; a zeroed buffer of that length is filled by the
 * OtherPlaybackMix and goes to the slot while delivering is on. Failures along the chain end in
 * reportOpened(). Other threads take LoopLock before they touch the context or the stream once the
 * loop runs.
 */
#include "PulseMonitorCapture.h"

#include "ConsumerSlot.h"
#include "OtherPlaybackMix.h"
#include "ShareCaptureLog.h"

#include <QByteArray>
#include <pulse/pulseaudio.h>
#include <vector>

namespace zarimok {
namespace {

constexpr int sampleRate = 48000;
constexpr int channelCount = 2;
// 480 frames of 2 samples of 2 bytes: 1920 bytes.
constexpr uint32_t bytesPer10Ms = sampleRate / 100 * channelCount * sizeof(int16_t);

// Holds the loop's lock for a scope, from any thread but the loop's own.
class LoopLock
{
public:
    explicit LoopLock(pa_threaded_mainloop *loop)
        : m_loop(loop)
    {
        pa_threaded_mainloop_lock(m_loop);
    }
    ~LoopLock() { pa_threaded_mainloop_unlock(m_loop); }
    LoopLock(const LoopLock &) = delete;
    LoopLock &operator=(const LoopLock &) = delete;

private:
    pa_threaded_mainloop *m_loop;
};

} // namespace

PulseMonitorCapture::PulseMonitorCapture(ConsumerSlot &slot, OpenedHandler opened)
    : m_slot(slot)
    , m_opened(std::move(opened))
{
}

PulseMonitorCapture::~PulseMonitorCapture()
{
    if (!m_loop)
        return;
    {
        // The lock covers the teardown but not the stop below: stopping joins the loop's thread,
        // which would deadlock if this thread still held the lock.
        const LoopLock lock(m_loop);
        m_others.reset();
        if (m_stream) {
            // The callbacks go before the disconnect, which itself changes the state and would
            // otherwise call back into an object being destroyed.
            pa_stream_set_state_callback(m_stream, nullptr, nullptr);
            pa_stream_set_read_callback(m_stream, nullptr, nullptr);
            pa_stream_disconnect(m_stream);
            pa_stream_unref(m_stream);
        }
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

void PulseMonitorCapture::open()
{
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop) {
        reportOpened(false);
        return;
    }
    pa_proplist *properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Zarimok");
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID, "zarimok");
    m_context =
        pa_context_new_with_proplist(pa_threaded_mainloop_get_api(m_loop), "Zarimok", properties);
    pa_proplist_free(properties);
    // The loop's thread starts last, so the context can be set up here without the lock. A failure
    // before that point is reported on the caller's thread, before open() returns.
    pa_context_set_state_callback(m_context, &PulseMonitorCapture::contextStateChanged, this);
    // With no server running the connect fails instead of starting one.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        qCInfo(lcShareCapture) << "no sound server for the share's sound:"
                               << pa_strerror(pa_context_errno(m_context));
        reportOpened(false);
        return;
    }
    pa_threaded_mainloop_start(m_loop);
}

void PulseMonitorCapture::setDelivering(bool delivering)
{
    // Atomic, since the loop's thread reads it for each piece; no lock is taken.
    m_delivering = delivering;
}

// Empty until the stream is ready and the server's first timing data has arrived. It takes the
// loop's lock, so it must not be called from a callback.
std::optional<std::chrono::microseconds> PulseMonitorCapture::latency() const
{
    if (!m_loop)
        return {};
    const LoopLock lock(m_loop);
    pa_usec_t usec = 0;
    int negative = 0;
    if (!m_stream || pa_stream_get_state(m_stream) != PA_STREAM_READY ||
        pa_stream_get_latency(m_stream, &usec, &negative) < 0)
        return {};
    const auto value = std::chrono::microseconds(qint64(usec));
    // PulseAudio gives the size and the sign apart, and a monitor's latency can be negative: 3000
    // with the flag set becomes -3000 µs.
    return negative ? -value : value;
}

void PulseMonitorCapture::contextStateChanged(pa_context *context, void *self)
{
    auto *capture = static_cast<PulseMonitorCapture *>(self);
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY:
        // Dropping the operation's reference does not cancel the request; the reply still comes. A
        // failed query comes as a null info and ends in findOutput() as no output.
        pa_operation_unref(pa_context_get_server_info(
            context,
            [](pa_context *, const pa_server_info *info, void *self) {
                static_cast<PulseMonitorCapture *>(self)->findOutput(info ? info->default_sink_name
                                                                          : nullptr);
            },
            capture));
        break;
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
        qCInfo(lcShareCapture) << "sound server connection closed:"
                               << pa_strerror(pa_context_errno(context));
        capture->reportOpened(false);
        break;
    default:
        break;
    }
}

void PulseMonitorCapture::findOutput(const char *defaultSink)
{
    if (!defaultSink || !*defaultSink) {
        qCInfo(lcShareCapture) << "the sound server has no default output to record";
        reportOpened(false);
        return;
    }
    pa_operation_unref(pa_context_get_sink_info_by_name(
        m_context, defaultSink,
        [](pa_context *, const pa_sink_info *info, int eol, void *self) {
            auto *capture = static_cast<PulseMonitorCapture *>(self);
            // The reply comes once per sink with eol 0, then once more with a positive eol and no
            // info, which matches neither branch.
            if (eol < 0) {
                qCInfo(lcShareCapture) << "the default output is gone";
                capture->reportOpened(false);
            } else if (eol == 0 && info) {
                capture->connectMonitor(info->index, info->monitor_source_name);
            }
        },
        this));
}

void PulseMonitorCapture::connectMonitor(std::uint32_t sinkIndex, const char *monitorSource)
{
    const QByteArray monitor(monitorSource);
    const pa_sample_spec sampleFormat{PA_SAMPLE_S16LE, sampleRate, channelCount};
    pa_channel_map map;
    pa_channel_map_init_stereo(&map);
    m_stream = pa_stream_new(m_context, "Ekran paylaşımı sesi", &sampleFormat, &map);
    if (!m_stream) {
        reportOpened(false);
        return;
    }
    pa_stream_set_state_callback(m_stream, &PulseMonitorCapture::streamStateChanged, this);
    pa_stream_set_read_callback(m_stream, &PulseMonitorCapture::streamReadable, this);
    pa_buffer_attr buffer;
    buffer.maxlength = uint32_t(-1);
    // Asks for 10 ms pieces. The server may still hand over other sizes, so streamReadable()
    // counts frames from the bytes it gets.
    buffer.fragsize = bytesPer10Ms;
    buffer.tlength = buffer.prebuf = buffer.minreq = uint32_t(-1);
    // Interpolated, automatically updated timing lets latency() answer without a round trip to the
    // server. The stream must not move to another source, because m_others is built for this one
    // sink.
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
                                         PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(m_stream, monitor.constData(), &buffer, flags) < 0) {
        qCInfo(lcShareCapture) << "the output's monitor cannot be recorded:"
                               << pa_strerror(pa_context_errno(m_context));
        reportOpened(false);
        return;
    }
    m_others = std::make_unique<OtherPlaybackMix>(m_context, sinkIndex, monitor);
    m_others->start();
    qCInfo(lcShareCapture) << "recording the share's sound from" << monitor
                           << "without this program's own";
}

void PulseMonitorCapture::streamStateChanged(pa_stream *stream, void *self)
{
    auto *capture = static_cast<PulseMonitorCapture *>(self);
    switch (pa_stream_get_state(stream)) {
    case PA_STREAM_READY:
        capture->reportOpened(true);
        break;
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
        qCInfo(lcShareCapture) << "the share's sound stopped:"
                               << pa_strerror(pa_context_errno(capture->m_context));
        capture->reportOpened(false);
        break;
    default:
        break;
    }
}

void PulseMonitorCapture::streamReadable(pa_stream *stream, size_t, void *self)
{
    auto *capture = static_cast<PulseMonitorCapture *>(self);
    const void *data = nullptr;
    size_t bytes = 0;
    std::vector<int16_t> mixed;
    while (pa_stream_readable_size(stream) > 0) {
        // An empty buffer must not be dropped, hence the return. A hole has a null pointer but a
        // length, and passes as ordinary time because the data is never read.
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
            return;
        pa_stream_drop(stream);
        // The monitor's own sound holds this program's playback: only its timing is used.
        const int frameCount = int(bytes / (channelCount * sizeof(int16_t)));
        // 1920 bytes make 480 frames, so 960 zero samples. Zeros matter because mixInto() may add
        // nothing, and then the piece is silence.
        mixed.assign(std::size_t(frameCount) * channelCount, 0);
        if (capture->m_others)
            capture->m_others->mixInto(mixed.data(), frameCount);
        // The mix above runs even while delivery is off; only the handover is skipped.
        if (capture->m_delivering) {
            CapturedAudioChunk chunk;
            // Points into a buffer the next round of the loop overwrites, so the samples hold only
            // for the deliver() call.
            chunk.samples = mixed.data();
            chunk.frameCount = frameCount;
            chunk.sampleRate = sampleRate;
            chunk.channelCount = channelCount;
            capture->m_slot.deliver(chunk);
        }
    }
}

void PulseMonitorCapture::reportOpened(bool opened)
{
    // The first result stands. A stream that fails after it was ready leaves just its log line,
    // and the handler does not hear of it.
    if (m_reported)
        return;
    m_reported = true;
    m_opened(opened);
}

} // namespace zarimok
