#pragma once

#include "SoundChain.h"

#include <QMutex>
#include <span>
#include <vector>

namespace zarimok {

// The sound chains of one output, mixed into mono frames. Chains are added on
// the UI thread and rendered on the audio thread; both hold the lock only for
// the few microseconds their work takes.
class AudioGraph
{
public:
    explicit AudioGraph(int sampleRate)
        : m_sampleRate(sampleRate)
    {
    }

    int sampleRate() const { return m_sampleRate; }

    void connect(SoundChain chain);
    // Mixes out.size() frames starting at the absolute frame firstFrame
    // (frame n sounds at n / sampleRate seconds), then forgets the chains
    // that have stopped by the end of the block.
    void render(qint64 firstFrame, std::span<float> out);
    bool isSilentFrom(qint64 frame) const;

private:
    struct Playing
    {
        SoundChain chain;
        double phase = 0; // cycles since the oscillator started
        bool started = false;
    };
    void renderChain(Playing &playing, qint64 firstFrame, std::span<float> out) const;

    const int m_sampleRate;
    mutable QMutex m_mutex;
    std::vector<Playing> m_playing;
};

} // namespace zarimok
