#include "AudioOutput.h"

#include <cmath>

namespace zarimok {

std::vector<float> OfflineAudioOutput::render(double seconds)
{
    std::vector<float> samples(size_t(std::llround(seconds * sampleRate())));
    const qint64 firstFrame = std::llround(m_startTime * sampleRate());
    // Blocks like a device's, so chains are dropped on the way as they end.
    constexpr size_t block = 480;
    for (size_t at = 0; at < samples.size(); at += block) {
        const size_t length = std::min(block, samples.size() - at);
        m_graph.render(firstFrame + qint64(at), std::span<float>(samples).subspan(at, length));
    }
    return samples;
}

} // namespace zarimok
