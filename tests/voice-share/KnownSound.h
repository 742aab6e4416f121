#pragma once

#include "media/MediaTracks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace zarimok::test {

// What the mix played of one voice, all of it known in advance; `end` is moved along as
// the mix would render it.
class KnownPlayback : public PlayedAudio
{
public:
    explicit KnownPlayback(std::vector<std::int16_t> samples)
        : m_samples(std::move(samples))
    {
    }
    std::int64_t end() const override { return m_end; }
    void read(std::int64_t from, std::int16_t *out, std::size_t count) const override
    {
        for (std::size_t i = 0; i < count; ++i) {
            const std::int64_t p = from + std::int64_t(i);
            out[i] = (p >= 0 && p < m_end && p < std::int64_t(m_samples.size()))
                         ? m_samples[std::size_t(p)]
                         : std::int16_t(0);
        }
    }
    const std::vector<std::int16_t> &samples() const { return m_samples; }

    std::int64_t m_end = 0;

private:
    std::vector<std::int16_t> m_samples;
};

// Speech-like, at 48 kHz: a few partials whose loudness comes and goes, with breath noise.
inline std::vector<std::int16_t> voiceLike(int count, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 600.0);
    std::vector<std::int16_t> out(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n) {
        const double t = double(n) / 48000;
        const double syllables = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * 3.1 * t);
        double v = 0;
        for (int k = 1; k <= 5; ++k)
            v += std::sin(2 * std::numbers::pi * 180.0 * k * t + k) / k;
        out[std::size_t(n)] =
            std::int16_t(std::clamp(5000.0 * syllables * v + noise(random), -32000.0, 32000.0));
    }
    return out;
}

// Two steady notes, at 48 kHz.
inline std::vector<std::int16_t> music(int count)
{
    std::vector<std::int16_t> out(static_cast<std::size_t>(count));
    for (int n = 0; n < count; ++n) {
        const double t = double(n) / 48000;
        out[std::size_t(n)] = std::int16_t(4000 * std::sin(2 * std::numbers::pi * 523.25 * t) +
                                           2500 * std::sin(2 * std::numbers::pi * 1318.5 * t));
    }
    return out;
}

} // namespace zarimok::test
