#pragma once

#include "PlayedHistory.h"
#include "SampleRing.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace zarimok::livekit {

inline constexpr int kVoiceSampleRate = 48000;
inline constexpr int kFrameSamples = kVoiceSampleRate / 100; // 10 ms, mono
// How much of one received track the mix holds, in samples: it starts playing with
// kMixStartDepth in hand, falls back to it when more than kMixMaxDepth waits as the
// speaker asks, and never queues more than kMixQueueLimit (the oldest goes first). A
// queue that stands above the start depth for a second is cut back to it in quiet blocks.
inline constexpr size_t kMixStartDepth = kFrameSamples + kFrameSamples / 2;
inline constexpr size_t kMixMaxDepth = 6 * kFrameSamples;
inline constexpr size_t kMixQueueLimit = 10 * kFrameSamples;

// One received audio track in the mix: the SDK's thread pushes its frames, the
// playback thread pulls them; the gain may change from any thread at any time.
class MixInput
{
public:
    MixInput();

    // Producer (SDK thread): mono 48 kHz samples.
    void push(const int16_t *samples, size_t count);
    void setGain(float gain) { m_gain.store(gain, std::memory_order_relaxed); }
    float gain() const { return m_gain.load(std::memory_order_relaxed); }

    // Consumer (playback thread): adds gain × samples into out; silence while the
    // input is filling up again after running dry. Answers the samples taken. What it
    // took is kept in the history at the mix position of out.
    size_t mixInto(float *out, size_t count, std::int64_t position);
    size_t buffered() const { return m_ring.available(); }
    std::shared_ptr<const PlayedHistory> played() const { return m_played; }

private:
    SampleRing m_ring;
    std::shared_ptr<PlayedHistory> m_played;
    std::atomic<float> m_gain{1.0f};
    // Tracks the lowest depth over each window; what stood above the start depth all
    // along becomes the excess to cut in quiet blocks.
    void noteStandingDepth(size_t depth, size_t count);

    bool m_playing = false; // consumer only, as are the figures below
    std::vector<int16_t> m_scratch;
    size_t m_lowest = SIZE_MAX;
    size_t m_windowSamples = 0;
    size_t m_excess = 0;
};

// Every received track summed into one mono stream at its own gain. Inputs are
// added and removed on the UI thread while the playback thread mixes: the list is
// replaced whole, never changed in place.
class PlaybackMix
{
public:
    std::shared_ptr<MixInput> addInput();
    void removeInput(const std::shared_ptr<MixInput> &input);
    size_t inputCount() const;

    // Playback thread: the next count mono samples of the mix, clipped to 16 bits.
    void render(int16_t *out, size_t count);

    // For measurement: sees every rendered block on the playback thread. Set it
    // before playback starts.
    std::function<void(const int16_t *samples, size_t count)> tap;

private:
    using Inputs = std::vector<std::shared_ptr<MixInput>>;
    std::atomic<std::shared_ptr<const Inputs>> m_inputs{std::make_shared<const Inputs>()};
    std::vector<float> m_accumulator;
    std::int64_t m_position = 0; // samples rendered so far; playback thread only
};

} // namespace zarimok::livekit
