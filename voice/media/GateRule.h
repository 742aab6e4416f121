#pragma once

#include <chrono>

namespace zarimok {

// When the microphone is let through, shared by the capture and the settings meter.

// Voice activity: the microphone closes this long after its level falls below the threshold.
inline constexpr std::chrono::milliseconds kVoiceHoldTime{300};
// Push-to-talk: the microphone closes this long after the key is let go, so that the last
// syllable is not cut.
inline constexpr std::chrono::milliseconds kTalkReleaseTime{200};

// The level over 20 ms that opens the microphone for a sensitivity of 0.05 to 1:
// -60 + 50 x (1 - sensitivity) dBFS, so that a low sensitivity passes only loud sound.
inline double gateThresholdDbfs(double sensitivity)
{
    return -60.0 + 50.0 * (1.0 - sensitivity);
}

// The level of a root-mean-square amplitude (1 is full scale) in dBFS; very low for silence.
double levelDbfs(double rms);

} // namespace zarimok
