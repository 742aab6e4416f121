#pragma once

#include "AudioGraph.h"

#include <vector>

namespace zarimok {

// Where sound chains play: a clock in seconds and a destination that mixes
// everything connected to it.
class AudioOutput
{
public:
    virtual ~AudioOutput() = default;
    // The time of the next frame to be rendered; chains scheduled at or after
    // it play whole.
    virtual double currentTime() const = 0;
    virtual void connect(SoundChain chain) = 0;
};

// An output whose clock stands still at its start time and which renders on
// request into a buffer: what a device would play, sample by sample.
class OfflineAudioOutput : public AudioOutput
{
public:
    explicit OfflineAudioOutput(int sampleRate = 48000, double startTime = 0)
        : m_graph(sampleRate)
        , m_startTime(startTime)
    {
    }

    int sampleRate() const { return m_graph.sampleRate(); }
    double currentTime() const override { return m_startTime; }
    void connect(SoundChain chain) override { m_graph.connect(std::move(chain)); }

    // Mono samples from the start time on; index i sounds at startTime + i / sampleRate.
    std::vector<float> render(double seconds);

private:
    AudioGraph m_graph;
    double m_startTime;
};

} // namespace zarimok
