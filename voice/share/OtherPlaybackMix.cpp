/*
 * Keeps one PulseAudio record stream for each foreign playback stream on a given output and sums
 * what they deliver into a caller's buffer. Server events and the initial listing both lead to
 * consider(), which decides from a stream's current state whether it is recorded or dropped.
 * inputReadable() then queues samples as they arrive, and mixInto() takes them out at the caller's
 * pace. The queues have no lock of their own, so callbacks and callers must share the loop's
 * thread or its lock.
 */
#include "OtherPlaybackMix.h"

#include "ShareCaptureLog.h"

#include <QCoreApplication>
#include <algorithm>
#include <pulse/pulseaudio.h>

namespace zarimok {
namespace {

constexpr int kRate = 48000;
constexpr int kChannels = 2;
// Counts both channels: 48000 / 100 * 2 = 960, which makes the start depth 1920 samples (20 ms)
// and the maximum 9600 (100 ms).
constexpr std::size_t kSamplesPer10Ms = kRate / 100 * kChannels;
// A stream is mixed once it holds this much, and again after it ran dry, so that the
// streams' own timing becomes a short delay rather than crackle.
constexpr std::size_t kStartDepth = 2 * kSamplesPer10Ms;
// More than this held means the stream runs ahead of the output's clock: the oldest goes.
constexpr std::size_t kMaxDepth = 10 * kSamplesPer10Ms;

} // namespace

OtherPlaybackMix::OtherPlaybackMix(pa_context *context, std::uint32_t sinkIndex,
                                   QByteArray monitorSource)
    : m_context(context)
    , m_sinkIndex(sinkIndex)
    , m_monitorSource(std::move(monitorSource))
    , m_ownProcess(QByteArray::number(QCoreApplication::applicationPid()))
{
}

OtherPlaybackMix::~OtherPlaybackMix()
{
    pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
    while (!m_inputs.empty())
        drop(m_inputs.begin()->first);
}

void OtherPlaybackMix::start()
{
    pa_context_set_subscribe_callback(
        m_context,
        [](pa_context *context, pa_subscription_event_type_t type, std::uint32_t index,
           void *self) { sinkInputEvent(context, int(type), index, self); },
        this);
    // Subscribing before listing leaves no gap: a stream that appears in between is reported by
    // one or the other, and one reported twice is recorded once because consider() checks the map.
    pa_operation_unref(
        pa_context_subscribe(m_context, PA_SUBSCRIPTION_MASK_SINK_INPUT, nullptr, nullptr));
    pa_operation_unref(
        pa_context_get_sink_input_info_list(m_context, &OtherPlaybackMix::sinkInputInfo, this));
}

void OtherPlaybackMix::sinkInputEvent(pa_context *context, int type, std::uint32_t index,
                                      void *self)
{
    auto *mix = static_cast<OtherPlaybackMix *>(self);
    if ((type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE) {
        mix->drop(index);
        return;
    }
    // New, or changed: it may have moved to or from this output.
    pa_operation_unref(
        pa_context_get_sink_input_info(context, index, &OtherPlaybackMix::sinkInputInfo, self));
}

void OtherPlaybackMix::sinkInputInfo(pa_context *, const pa_sink_input_info *info, int eol,
                                     void *self)
{
    if (eol == 0 && info)
        static_cast<OtherPlaybackMix *>(self)->consider(*info);
}

void OtherPlaybackMix::consider(const pa_sink_input_info &info)
{
    const char *process = pa_proplist_gets(info.proplist, PA_PROP_APPLICATION_PROCESS_ID);
    const bool ours = process && m_ownProcess == process;
    // A stream that names no process id counts as another program's. A recorded one that has moved
    // to a different output ends here; for an index that is not recorded drop() does nothing.
    if (ours || info.sink != m_sinkIndex) {
        drop(info.index);
        return;
    }
    if (!m_inputs.contains(info.index))
        record(info.index);
}

void OtherPlaybackMix::record(std::uint32_t index)
{
    const pa_sample_spec format{PA_SAMPLE_S16LE, kRate, kChannels};
    pa_channel_map map;
    pa_channel_map_init_stereo(&map);
    auto input = std::make_unique<Input>();
    input->owner = this;
    input->index = index;
    input->stream = pa_stream_new(m_context, "Ekran paylaşımı sesi", &format, &map);
    if (!input->stream)
        return;
    pa_stream_set_monitor_stream(input->stream, index);
    // The callback keeps the raw Input address, which stays the same when the unique_ptr moves
    // into the map below.
    pa_stream_set_read_callback(input->stream, &OtherPlaybackMix::inputReadable, input.get());
    pa_buffer_attr buffer;
    buffer.maxlength = std::uint32_t(-1);
    buffer.fragsize = std::uint32_t(kSamplesPer10Ms * sizeof(std::int16_t));
    buffer.tlength = buffer.prebuf = buffer.minreq = std::uint32_t(-1);
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | PA_STREAM_DONT_MOVE);
    if (pa_stream_connect_record(input->stream, m_monitorSource.constData(), &buffer, flags) < 0) {
        qCInfo(lcShareCapture) << "a program's sound cannot be recorded:"
                               << pa_strerror(pa_context_errno(m_context));
        pa_stream_unref(input->stream);
        return;
    }
    qCDebug(lcShareCapture) << "recording the sound of stream" << index;
    m_inputs.emplace(index, std::move(input));
}

void OtherPlaybackMix::drop(std::uint32_t index)
{
    const auto it = m_inputs.find(index);
    if (it == m_inputs.end())
        return;
    pa_stream *stream = it->second->stream;
    // The read callback goes first and the Input last, since the callback writes into the queue
    // that the erase frees.
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    m_inputs.erase(it);
}

void OtherPlaybackMix::inputReadable(pa_stream *stream, std::size_t, void *opaque)
{
    auto *input = static_cast<Input *>(opaque);
    const void *data = nullptr;
    std::size_t bytes = 0;
    while (pa_stream_readable_size(stream) > 0) {
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0)
            return;
        const std::size_t samples = bytes / sizeof(std::int16_t);
        if (data) {
            const auto *from = static_cast<const std::int16_t *>(data);
            input->pending.insert(input->pending.end(), from, from + samples);
        } else {
            input->pending.insert(input->pending.end(), samples, 0); // a hole is silence
        }
        // Holes have to be dropped as well, or the next peek would return the same one. `data` is
        // invalid after this call, so the samples are copied before it.
        pa_stream_drop(stream);
    }
    // Trims back to the start depth, not just below the limit: of 10000 held samples the oldest
    // 8080 go and 1920 stay.
    if (input->pending.size() > kMaxDepth)
        input->pending.erase(input->pending.begin(),
                             input->pending.begin() +
                                 std::ptrdiff_t(input->pending.size() - kStartDepth));
}

// With 480 frames a call, a queue primed at 1920 samples lasts two calls. If nothing has arrived
// by the third, it gives 0 of 960, loses `primed` and stays silent until 1920 are held again.
void OtherPlaybackMix::mixInto(std::int16_t *out, int frameCount)
{
    const std::size_t wanted = std::size_t(frameCount) * kChannels;
    for (auto &[index, input] : m_inputs) {
        if (!input->primed && input->pending.size() >= kStartDepth)
            input->primed = true;
        if (!input->primed)
            continue;
        const std::size_t taken = std::min(wanted, input->pending.size());
        // Summed as int and clamped after each stream, so 30000 + 10000 becomes 32767 instead of
        // wrapping negative.
        for (std::size_t i = 0; i < taken; ++i)
            out[i] = std::int16_t(std::clamp(int(out[i]) + int(input->pending[i]), -32768, 32767));
        input->pending.erase(input->pending.begin(),
                             input->pending.begin() + std::ptrdiff_t(taken));
        if (taken < wanted)
            input->primed = false;
    }
}

} // namespace zarimok
