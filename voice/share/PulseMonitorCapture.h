#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

struct pa_context;
struct pa_stream;
struct pa_threaded_mainloop;

namespace zarimok {

class ConsumerSlot;
class OtherPlaybackMix;

// Records what the system plays on the default output, through PulseAudio (or PipeWire's
// PulseAudio interface), as interleaved 16-bit stereo at 48 kHz in 10 ms pieces, on the
// sound server's own thread. What this process plays is left out (OtherPlaybackMix.h);
// the output's monitor only keeps the time, so the sound runs on while nothing plays.
//
// It opens before the user has chosen what to share, so the picker can offer the sound;
// until setDelivering(true) what it records is dropped.
class PulseMonitorCapture
{
public:
    // Runs once on the sound server's thread: whether the monitor is recording.
    using OpenedHandler = std::function<void(bool opened)>;

    PulseMonitorCapture(ConsumerSlot &slot, OpenedHandler opened);
    // Closes the monitor; no handler runs and nothing is delivered afterwards.
    ~PulseMonitorCapture();

    void open();
    void setDelivering(bool delivering);

    // The recording's latency as the sound server reports it now.
    std::optional<std::chrono::microseconds> latency() const;

private:
    static void contextStateChanged(pa_context *context, void *self);
    static void streamStateChanged(pa_stream *stream, void *self);
    static void streamReadable(pa_stream *stream, size_t bytes, void *self);
    void findOutput(const char *defaultSink);
    void connectMonitor(std::uint32_t sinkIndex, const char *monitorSource);
    void reportOpened(bool opened);

    ConsumerSlot &m_slot;
    OpenedHandler m_opened;
    bool m_reported = false;
    std::atomic<bool> m_delivering = false;
    pa_threaded_mainloop *m_loop = nullptr;
    pa_context *m_context = nullptr;
    pa_stream *m_stream = nullptr;
    std::unique_ptr<OtherPlaybackMix> m_others;
};

} // namespace zarimok
