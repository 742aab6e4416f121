#include "PlaybackMix.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace zarimok::livekit {

namespace {

// A track starts (and restarts after running dry) only with this much in hand, so
// that the SDK's frames, which arrive on its own 10 ms clock, never catch the speaker
// short: their jitter becomes a short delay instead of crackle.
constexpr size_t kStartDepth = kMixStartDepth;
// More than this queued when the speaker asks means we fell behind: drop the oldest
// down to the start depth to keep latency low.
constexpr size_t kMaxDepth = kMixMaxDepth;
// A queue that stood above the start depth for this long without once draining to it
// holds delay the network no longer needs (a burst that never played off): the excess
// is cut away a block at a time where the sound is quiet, so that nobody hears it go.
constexpr size_t kStandingWindow = kVoiceSampleRate; // 1 s
constexpr int kQuietPeak = 512;                      // about -36 dBFS

bool quiet(const std::vector<int16_t> &samples)
{
    return std::all_of(samples.begin(), samples.end(),
                       [](int16_t s) { return std::abs(int(s)) < kQuietPeak; });
}

} // namespace

MixInput::MixInput()
    : m_ring(kMixQueueLimit)
    , m_played(std::make_shared<PlayedHistory>())
{
}

void MixInput::push(const int16_t *samples, size_t count)
{
    // A speaker that sleeps must not let stale sound pile up for when it wakes.
    m_ring.overwrite(samples, count);
}

size_t MixInput::mixInto(float *out, size_t count, std::int64_t position)
{
    const size_t depth = m_ring.available();
    if (depth > kMaxDepth)
        m_ring.skip(depth - kStartDepth);
    if (!m_playing) {
        if (m_ring.available() < kStartDepth)
            return 0;
        m_playing = true;
        m_lowest = SIZE_MAX;
        m_windowSamples = 0;
    }
    noteStandingDepth(m_ring.available(), count);
    m_scratch.assign(count, 0);
    size_t got = m_ring.read(m_scratch.data(), count);
    if (got == count && m_excess >= count && m_ring.available() >= std::max(kStartDepth, count) &&
        quiet(m_scratch)) {
        m_excess -= count;
        got = m_ring.read(m_scratch.data(), count);
    }
    m_played->write(position, m_scratch.data(), count);
    if (got < count)
        m_playing = false;
    const float gain = m_gain.load(std::memory_order_relaxed);
    for (size_t i = 0; i < got; ++i)
        out[i] += gain * float(m_scratch[i]);
    return got;
}

void MixInput::noteStandingDepth(size_t depth, size_t count)
{
    m_lowest = std::min(m_lowest, depth);
    m_windowSamples += count;
    if (m_windowSamples < kStandingWindow)
        return;
    m_excess = m_lowest > kStartDepth ? m_lowest - kStartDepth : 0;
    m_lowest = SIZE_MAX;
    m_windowSamples = 0;
}

std::shared_ptr<MixInput> PlaybackMix::addInput()
{
    auto input = std::make_shared<MixInput>();
    auto next = std::make_shared<Inputs>(*m_inputs.load());
    next->push_back(input);
    m_inputs.store(std::move(next));
    return input;
}

void PlaybackMix::removeInput(const std::shared_ptr<MixInput> &input)
{
    auto next = std::make_shared<Inputs>(*m_inputs.load());
    std::erase(*next, input);
    m_inputs.store(std::move(next));
}

size_t PlaybackMix::inputCount() const
{
    return m_inputs.load()->size();
}

void PlaybackMix::render(int16_t *out, size_t count)
{
    m_accumulator.assign(count, 0.0f);
    const auto inputs = m_inputs.load();
    for (const auto &input : *inputs)
        input->mixInto(m_accumulator.data(), count, m_position);
    m_position += std::int64_t(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = int16_t(std::clamp(std::lround(m_accumulator[i]), -32768L, 32767L));
    if (tap)
        tap(out, count);
}

} // namespace zarimok::livekit
