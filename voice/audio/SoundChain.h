#pragma once

#include "AudioParam.h"

#include <limits>
#include <vector>

namespace zarimok {

enum class Waveform { Sine, Triangle };

// A periodic source that sounds from its start time until its stop time
// (seconds on its output's clock); silent before start() is called.
class OscillatorNode
{
public:
    explicit OscillatorNode(Waveform waveform = Waveform::Sine)
        : m_waveform(waveform)
    {
    }

    Waveform waveform() const { return m_waveform; }
    AudioParam &frequency() { return m_frequency; }
    const AudioParam &frequency() const { return m_frequency; }
    void start(double time) { m_startTime = time; }
    void stop(double time) { m_stopTime = time; }
    double startTime() const { return m_startTime; }
    double stopTime() const { return m_stopTime; }

    // One sample of the waveform at a phase measured in cycles (0..1 is one period).
    static float sampleAt(Waveform waveform, double phase);

private:
    Waveform m_waveform;
    AudioParam m_frequency{440.0};
    double m_startTime = std::numeric_limits<double>::infinity();
    double m_stopTime = std::numeric_limits<double>::infinity();
};

class GainNode
{
public:
    AudioParam &gain() { return m_gain; }
    const AudioParam &gain() const { return m_gain; }

private:
    AudioParam m_gain{1.0};
};

// An oscillator through its gain nodes, in order, to an output's destination.
struct SoundChain
{
    OscillatorNode oscillator;
    std::vector<GainNode> gains;
};

} // namespace zarimok
