#pragma once

#include "media/MediaTracks.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace zarimok::livekit {

// The newest second of what one mix input played, by mix position: written by the
// playback thread, read by whoever subtracts it from a capture.
class PlayedHistory
{
public:
    PlayedHistory();

    void write(std::int64_t position, const std::int16_t *samples, std::size_t count);
    std::int64_t end() const;
    void read(std::int64_t from, std::int16_t *out, std::size_t count) const;

private:
    mutable std::mutex m_mutex; // held for a copy of a few hundred samples
    std::vector<std::int16_t> m_ring;
    std::int64_t m_end = 0;
};

// A copy of a remote track's playback for the share audio cleaner.
class PlayedHistoryReader : public PlayedAudio
{
public:
    explicit PlayedHistoryReader(std::shared_ptr<const PlayedHistory> history)
        : m_history(std::move(history))
    {
    }
    std::int64_t end() const override { return m_history->end(); }
    void read(std::int64_t from, std::int16_t *out, std::size_t count) const override
    {
        m_history->read(from, out, count);
    }

private:
    std::shared_ptr<const PlayedHistory> m_history;
};

} // namespace zarimok::livekit
