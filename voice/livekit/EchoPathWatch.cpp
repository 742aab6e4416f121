#include "EchoPathWatch.h"

#include "LiveKitLogging.h"

#include <cmath>

namespace zarimok::livekit {

namespace {

// Long enough to cover the pauses of a conversation, short enough to follow headphones
// being put on.
constexpr std::int64_t kHoldFrames = 10 * PlayedAudio::kSampleRate;
// Most users wear headphones, where the search never ends: it runs five times a second.
constexpr std::int64_t kSearchEvery = PlayedAudio::kSampleRate / 5;
// Matches this close in delay agree: an echo comes back at the same delay to the sample
// while neither stream skips, two voices that look alike for a moment hardly ever do.
constexpr std::int64_t kAgreement = 8;

} // namespace

EchoPathWatch::EchoPathWatch()
    : m_played(std::make_shared<PlayedHistory>())
    , m_reader(m_played)
    , m_matcher(kSearchEvery)
    , m_scratch(std::size_t(kFrameSamples))
{
}

void EchoPathWatch::played(const std::int16_t *frame, std::int64_t nowNs)
{
    const std::int64_t position = m_newestPlayed.load(std::memory_order_relaxed) + kFrameSamples;
    m_played->write(position, frame, std::size_t(kFrameSamples));
    m_newestPlayedNs.store(nowNs, std::memory_order_relaxed);
    m_newestPlayed.store(position, std::memory_order_release);
}

void EchoPathWatch::captured(const std::int16_t *frame, std::int64_t nowNs)
{
    // Only the matching is used: whether, and how late, the capture carries the played
    // sound. What the subtraction leaves in the copy is dropped.
    std::copy(frame, frame + kFrameSamples, m_scratch.begin());
    const PlayedSoundSubtractor::Voice output{&m_reader, 1.0f};
    m_matcher.process(m_scratch.data(), kFrameSamples, 1, {&output, 1});
    const std::int64_t heardAt = m_matcher.lastHeardAt();
    const bool newMatch = heardAt >= 0 && heardAt != m_lastMatchAt;
    if (newMatch) {

        if (m_lastMatchAt >= 0 &&
            std::abs(m_matcher.lastHeardOffset() - m_previousOffset) <= kAgreement)
            m_agreedAt = heardAt;
        m_lastMatchAt = heardAt;
        m_previousOffset = m_matcher.lastHeardOffset();
    }
    const bool echo = m_agreedAt >= 0 && m_matcher.capturedFrames() - m_agreedAt < kHoldFrames;
    if (echo != m_echoPath.exchange(echo, std::memory_order_relaxed))
        qCInfo(lcLiveKitAudio) << (echo ? "the microphone hears the speaker: echo cancelling"
                                        : "the microphone no longer hears the speaker");
    if (!newMatch || m_agreedAt != heardAt)
        return;
    // The played position that this frame carries, and when it was played.
    const std::int64_t playedAt = m_matcher.capturedFrames() - kFrameSamples - m_previousOffset;
    const std::int64_t newest = m_newestPlayed.load(std::memory_order_acquire);
    const std::int64_t playedNs = m_newestPlayedNs.load(std::memory_order_relaxed) -
                                  (newest - playedAt) * 1'000'000'000 / PlayedAudio::kSampleRate;
    // The output is filled a few frames at a time, so one figure is off by up to that:
    // the figures are averaged.
    const double measured = double(std::max<std::int64_t>(0, nowNs - playedNs)) / 1e6;
    m_smoothedDelayMs = m_smoothedDelayMs < 0 ? measured : 0.8 * m_smoothedDelayMs + 0.2 * measured;
    m_delayMs.store(int(std::lround(m_smoothedDelayMs)), std::memory_order_relaxed);
}

std::optional<int> EchoPathWatch::delayMs() const
{
    const int delay = m_delayMs.load(std::memory_order_relaxed);
    return delay < 0 ? std::nullopt : std::optional<int>(delay);
}

} // namespace zarimok::livekit
