#pragma once

#include "audio/AudioOutput.h"

namespace zarimok {

// The synthesised cues, scheduled on any output (a device, or an offline
// buffer in tests). Times are absolute on the output's clock, so the tones of
// one cue keep their spacing however late the call runs.

// One tone: an attack to the peak in 12 ms, an exponential fall over the
// rest of the duration, silence 20 ms after it.
void scheduleTone(AudioOutput &output, double start, double frequency, double duration,
                  double peak = 0.07, Waveform waveform = Waveform::Sine);

void scheduleLeaveCue(AudioOutput &output);
void scheduleMicCue(AudioOutput &output, bool on);
void scheduleDeafenCue(AudioOutput &output, bool deafened);
// What the join cue plays when its clip cannot start.
void scheduleJoinFallbackCue(AudioOutput &output);
// The three notes of the speaker test, 160 ms apart.
void scheduleSpeakerTestNotes(AudioOutput &output);

// The tone cues on the shared output (SharedAudioOutput.h), which play nothing when the
// system has no output device. They return at once.
void playLeaveCue();
void playMicCue(bool on);
void playDeafenCue(bool deafened);

} // namespace zarimok
