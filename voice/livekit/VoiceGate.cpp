/*
 * Opens on a loud enough level or a held key, and counts down milliseconds to stay open a while
 * after the reason ends.
 */
#include "VoiceGate.h"

#include "PlaybackMix.h"
#include "media/GateRule.h"

#include <algorithm>
#include <cmath>

namespace zarimok::livekit {

void VoiceGate::configure(const GateOptions &options)
{
    m_thresholdDbfs.store(options.thresholdDbfs, std::memory_order_relaxed);
    m_keyHeld.store(options.keyHeld, std::memory_order_relaxed);
    m_pushToTalk.store(options.pushToTalk, std::memory_order_relaxed);
}

bool VoiceGate::admit(const std::int16_t *frame, std::size_t count)
{
    double energy = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double sample = double(frame[i]) / 32768.0;
        energy += sample * sample;
    }
    // The first frame has no predecessor and is measured alone; the check for zero covers an empty
    // one.
    const std::size_t samples = count + m_previousCount;
    const double rms = samples ? std::sqrt((energy + m_previousEnergy) / double(samples)) : 0.0;
    m_previousEnergy = energy;
    m_previousCount = count;

    const auto frameMs = std::int64_t(count) * 1000 / kVoiceSampleRate;
    bool reason = false;
    std::int64_t holdMs = 0;
    if (m_pushToTalk.load(std::memory_order_relaxed)) {
        reason = m_keyHeld.load(std::memory_order_relaxed);
        holdMs = kTalkReleaseTime.count();
    } else {
        reason = levelDbfs(rms) > m_thresholdDbfs.load(std::memory_order_relaxed);
        holdMs = kVoiceHoldTime.count();
    }
    // The current frame's own time is added because it is subtracted just below. With a 300 ms
    // hold and 10 ms frames, 310 becomes 300, and 30 more frames pass after the last loud one.
    if (reason)
        m_openForMs = holdMs + frameMs;
    const bool open = m_openForMs > 0;
    m_openForMs = std::max<std::int64_t>(0, m_openForMs - frameMs);
    m_open.store(open, std::memory_order_relaxed);
    return open;
}

} // namespace zarimok::livekit
