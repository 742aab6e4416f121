#pragma once

#include "media/MediaTracks.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace zarimok {

// Takes out of a capture of the system's sound what this client played of some voices.
// The capture hears the output some unknown time after the mix rendered it (the output's
// buffers, the sound server, the capture's own buffers): that delay is measured by
// matching the capture against what was played, to the sample, and measured again every
// half second so that a hiccup of either stream is followed. The level at which the
// capture hears the output (the system volume) is measured along with it.
//
// Lives on the capture's audio thread.
class PlayedSoundSubtractor
{
public:
    struct Voice
    {
        const PlayedAudio *played = nullptr;
        // How loud it was played: the voice times this is taken out.
        float level = 0.0f;
    };

    // Until the capture first carries the played sound, it is looked for every
    // `searchEvery` frames captured (50 ms unless given).
    explicit PlayedSoundSubtractor(std::int64_t searchEvery = 2400);

    // `samples` interleaved 48 kHz, changed in place. Other rates pass unchanged.
    void process(std::int16_t *samples, int frameCount, int channelCount,
                 std::span<const Voice> voices);

    // Capture position minus played position, once measured.
    std::optional<std::int64_t> offset() const { return m_offset; }
    double outputScale() const { return m_scale; }
    // Frames captured so far, and how many had been when the capture last carried the
    // played sound (none yet: -1), at which offset it matched best then.
    std::int64_t capturedFrames() const { return m_captured; }
    std::int64_t lastHeardAt() const { return m_lastHeard; }
    std::int64_t lastHeardOffset() const { return m_lastHeardOffset; }

private:
    void remember(const std::int16_t *samples, int frameCount, int channelCount);
    void measure(std::span<const Voice> voices);
    void reference(std::span<const Voice> voices, std::int64_t from, std::size_t count,
                   std::vector<float> &out);

    std::int64_t m_captured = 0;  // frames captured so far
    std::vector<float> m_history; // the newest captured frames, mono, as a ring
    std::int64_t m_searchEvery;
    std::int64_t m_nextMeasure = 0;
    std::optional<std::int64_t> m_offset;
    std::int64_t m_lastHeard = -1;
    std::int64_t m_lastHeardOffset = 0;
    double m_scale = 1.0;
    double m_dotSum = 0; // over the windows matched at the current delay
    double m_energySum = 0;
    std::vector<float> m_reference;
    std::vector<std::int16_t> m_read;
};

} // namespace zarimok
