/*
 * Keeps the latest second of played samples in a ring addressed by absolute mix position modulo
 * its size, with m_end one past the newest and a mutex guarding both.
 */
#include "PlayedHistory.h"

#include <algorithm>

namespace zarimok::livekit {

PlayedHistory::PlayedHistory()
    : m_ring(std::size_t(PlayedAudio::kSampleRate), 0)
{
}

void PlayedHistory::write(std::int64_t position, const std::int16_t *samples, std::size_t count)
{
    const auto size = std::int64_t(m_ring.size());
    // With m_end at 1000 and a write at 1960, positions 1000 to 1959 are zeroed; the max limits
    // this to one lap of the ring.
    std::lock_guard lock(m_mutex);
    // A gap (the input was not mixed for a while) is silence.
    for (std::int64_t p = std::max(m_end, position - size); p < position; ++p)
        m_ring[std::size_t(p % size)] = 0;
    for (std::size_t i = 0; i < count; ++i)
        m_ring[std::size_t((position + std::int64_t(i)) % size)] = samples[i];
    m_end = std::max(m_end, position + std::int64_t(count));
}

std::int64_t PlayedHistory::end() const
{
    std::lock_guard lock(m_mutex);
    return m_end;
}

void PlayedHistory::read(std::int64_t from, std::int16_t *out, std::size_t count) const
{
    const auto size = std::int64_t(m_ring.size());
    std::lock_guard lock(m_mutex);
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t p = from + std::int64_t(i);
        // Positions not yet written or already overwritten read as silence.
        const bool held = p >= 0 && p < m_end && p >= m_end - size;
        out[i] = held ? m_ring[std::size_t(p % size)] : std::int16_t(0);
    }
}

} // namespace zarimok::livekit
