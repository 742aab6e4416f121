#pragma once

#include "media/MediaTypes.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace zarimok::livekit {

// Decides, frame by frame on the capture thread, whether the microphone's sound goes out.
// Voice activity opens on a level over 20 ms (the frame and the one before) above the
// threshold and closes 300 ms after it falls below; push-to-talk is open while the key is
// held and 200 ms after. The options change from the UI thread at any time.
class VoiceGate
{
public:
    // Any thread.
    void configure(const GateOptions &options);
    // Whether the last frame went out (for tests and the log).
    bool isOpen() const { return m_open.load(std::memory_order_relaxed); }

    // Capture thread: decides on the frame as captured, before any processing changes
    // its level, and answers whether it is sent.
    bool admit(const std::int16_t *frame, std::size_t count);

private:
    std::atomic<bool> m_pushToTalk{false};
    std::atomic<bool> m_keyHeld{false};
    std::atomic<double> m_thresholdDbfs{-44.0};
    std::atomic<bool> m_open{false};
    // Capture thread only.
    double m_previousEnergy = 0.0;
    std::size_t m_previousCount = 0;
    std::int64_t m_openForMs = 0; // how long the gate stays open without a new reason
};

} // namespace zarimok::livekit
