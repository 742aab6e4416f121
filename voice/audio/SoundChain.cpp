#include "SoundChain.h"

#include <cmath>
#include <numbers>

namespace zarimok {

float OscillatorNode::sampleAt(Waveform waveform, double phase)
{
    phase -= std::floor(phase);
    switch (waveform) {
    case Waveform::Sine:
        return float(std::sin(2 * std::numbers::pi * phase));
    case Waveform::Triangle:
        // Starts at 0 rising, like the sine: peak at a quarter period.
        if (phase < 0.25)
            return float(4 * phase);
        if (phase < 0.75)
            return float(2 - 4 * phase);
        return float(4 * phase - 4);
    }
    return 0;
}

} // namespace zarimok
