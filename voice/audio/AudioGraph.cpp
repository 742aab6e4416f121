/*
 * Mixes chains of one oscillator and its gains into blocks of samples, one float per frame.
 * connect() adds a chain, render() sums the chains into a block and drops those that have ended,
 * and isSilentFrom() tells whether any has yet to stop. These three share the list under m_mutex;
 * renderChain() relies on render() holding it.
 */
#include "AudioGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zarimok {

void AudioGraph::connect(SoundChain chain)
{
    const QMutexLocker lock(&m_mutex);
    m_playing.push_back({std::move(chain)});
}

bool AudioGraph::isSilentFrom(qint64 frame) const
{
    const QMutexLocker lock(&m_mutex);
    const double time = double(frame) / m_sampleRate;
    // Only stop times count, so a chain that has yet to start is not silent.
    return std::none_of(m_playing.begin(), m_playing.end(),
                        [time](const Playing &p) { return p.chain.oscillator.stopTime() > time; });
}

void AudioGraph::render(qint64 firstFrame, std::span<float> out)
{
    std::fill(out.begin(), out.end(), 0.0f);
    const QMutexLocker lock(&m_mutex);
    for (Playing &playing : m_playing)
        renderChain(playing, firstFrame, out);
    // Chains are dropped after rendering, so one that stops within this block still gets its last
    // frames.
    const double blockEnd = double(firstFrame + qint64(out.size())) / m_sampleRate;
    std::erase_if(m_playing, [blockEnd](const Playing &p) {
        return p.chain.oscillator.stopTime() <= blockEnd;
    });
}

void AudioGraph::renderChain(Playing &playing, qint64 firstFrame, std::span<float> out) const
{
    const OscillatorNode &oscillator = playing.chain.oscillator;
    // A node sounds from the first frame at or after its start time up to,
    // not including, the first frame at or after its stop time.
    const double start = oscillator.startTime();
    const double stop = oscillator.stopTime();
    if (!std::isfinite(start) || stop <= start)
        return;
    const auto frameAtOrAfter = [this](double time) {
        // The small tolerance keeps a product such as 4800.0000000001 at frame 4800 instead of
        // 4801.
        return qint64(std::ceil(time * m_sampleRate - 1e-9));
    };
    const qint64 startFrame = frameAtOrAfter(start);
    const qint64 stopFrame =
        std::isfinite(stop) ? frameAtOrAfter(stop) : std::numeric_limits<qint64>::max();
    const qint64 blockEnd = firstFrame + qint64(out.size());
    const qint64 from = std::max(firstFrame, startFrame);
    const qint64 to = std::min(blockEnd, stopFrame);
    if (from >= to)
        return;
    // Phase counts cycles: a 440 Hz start missed by 0.01 s begins at 4.4.
    if (!playing.started) {
        // A start that has already passed begins now, with the phase it would have had.
        playing.phase = (double(from) / m_sampleRate - start) *
                        oscillator.frequency().valueAt(double(from) / m_sampleRate);
        playing.started = true;
    }
    for (qint64 frame = from; frame < to; ++frame) {
        const double time = double(frame) / m_sampleRate;
        double level = OscillatorNode::sampleAt(oscillator.waveform(), playing.phase);
        for (const GainNode &gain : playing.chain.gains)
            level *= gain.gain().valueAt(time);
        out[size_t(frame - firstFrame)] += float(level);
        // Adding up each frame's share of a cycle keeps the wave continuous while the frequency
        // changes; time multiplied by frequency would jump.
        playing.phase += oscillator.frequency().valueAt(time) / m_sampleRate;
    }
}

} // namespace zarimok
