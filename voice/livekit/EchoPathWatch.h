#pragma once

#include "PlayedHistory.h"
#include "share/PlayedSoundSubtractor.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zarimok::livekit {

// Whether what this client plays comes back through the microphone (loudspeakers rather
// than headphones), and how long after it was played. The echo canceller is given the
// played sound only while it does: with no echo path at all, other people starting to
// talk would still make it hold the user's voice down for seconds.
//
// The capture is matched against what was played, as the share's sound is (see
// PlayedSoundSubtractor.h). Two voices can look alike for a moment at some delay; an echo
// comes back at the same delay every time, so an echo path counts only once two matches
// in a row agree on it, and as gone after a while without a match.
// played() and captured() may run on different threads.
class EchoPathWatch
{
public:
    static constexpr int kFrameSamples = PlayedAudio::kSampleRate / 100; // 10 ms, mono

    EchoPathWatch();

    // Each 10 ms frame as it goes to the output; `nowNs` on the steady clock.
    void played(const std::int16_t *frame, std::int64_t nowNs);
    // Each 10 ms frame as the microphone took it, before any processing.
    void captured(const std::int16_t *frame, std::int64_t nowNs);

    bool echoPath() const { return m_echoPath.load(std::memory_order_relaxed); }
    // From played() of a sound to captured() of its echo, once an echo was heard.
    std::optional<int> delayMs() const;

private:
    std::shared_ptr<PlayedHistory> m_played;
    PlayedHistoryReader m_reader;
    // Where the newest frame played starts, and when it was played.
    std::atomic<std::int64_t> m_newestPlayed{-kFrameSamples};
    std::atomic<std::int64_t> m_newestPlayedNs{0};
    std::atomic<bool> m_echoPath{false};
    std::atomic<int> m_delayMs{-1};
    // Used by captured() only, down to the end.
    PlayedSoundSubtractor m_matcher;
    std::int64_t m_lastMatchAt = -1;
    std::int64_t m_previousOffset = 0; // capture minus played position at that match
    std::int64_t m_agreedAt = -1;      // the last match that agreed with the one before
    double m_smoothedDelayMs = -1;
    std::vector<std::int16_t> m_scratch;
};

} // namespace zarimok::livekit
