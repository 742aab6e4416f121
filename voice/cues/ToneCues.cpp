/*
 * Builds short tones from one oscillator and one gain node each and places them on an output's
 * clock. Every tone passes through scheduleNote. The schedule functions read the clock once and
 * offset their notes from it, and the play functions run them on the shared output.
 */
#include "ToneCues.h"

#include "SharedAudioOutput.h"
#include "audio/DeviceAudioOutput.h"

namespace zarimok {
namespace {

// Exponential ramps cannot start or end at zero: this is "silent".
constexpr double kSilentGain = 0.0001;

// attack and release both count from start, so release is when the fall ends, not how long it
// lasts, and it has to be larger than attack. stop is an absolute time.
void scheduleNote(AudioOutput &output, double start, double frequency, double attack,
                  double release, double peak, double stop, Waveform waveform)
{
    SoundChain chain{OscillatorNode(waveform), {GainNode()}};
    chain.oscillator.frequency().setValueAtTime(frequency, start);
    AudioParam &gain = chain.gains.front().gain();
    gain.setValueAtTime(kSilentGain, start);
    gain.exponentialRampToValueAtTime(peak, start + attack);
    gain.exponentialRampToValueAtTime(kSilentGain, start + release);
    chain.oscillator.start(start);
    chain.oscillator.stop(stop);
    // gain refers into chain, so the move has to come last.
    output.connect(std::move(chain));
}

} // namespace

// With start 0 and duration 0.08 the gain peaks at 0.012, is silent again at 0.08, and the
// oscillator stops at 0.1.
void scheduleTone(AudioOutput &output, double start, double frequency, double duration, double peak,
                  Waveform waveform)
{
    scheduleNote(output, start, frequency, 0.012, duration, peak, start + duration + 0.02,
                 waveform);
}

void scheduleLeaveCue(AudioOutput &output)
{
    const double now = output.currentTime();
    scheduleTone(output, now, 784, 0.08, 0.05);
    scheduleTone(output, now + 0.07, 523, 0.12, 0.045);
}

void scheduleMicCue(AudioOutput &output, bool on)
{
    scheduleTone(output, output.currentTime(), on ? 620 : 280, 0.07, 0.06, Waveform::Triangle);
}

void scheduleDeafenCue(AudioOutput &output, bool deafened)
{
    const double now = output.currentTime();
    scheduleTone(output, now, deafened ? 420 : 260, 0.07, 0.055);
    scheduleTone(output, now + 0.06, deafened ? 260 : 420, 0.1, 0.05);
}

void scheduleJoinFallbackCue(AudioOutput &output)
{
    const double now = output.currentTime();
    scheduleTone(output, now, 587, 0.09, 0.06);
    scheduleTone(output, now + 0.08, 784, 0.14, 0.055);
}

// The notes start at 0, 0.16 and 0.32 s, and the last oscillator stops at 0.52 s, inside the 800
// ms that the test's output lives.
void scheduleSpeakerTestNotes(AudioOutput &output)
{
    const double now = output.currentTime();
    const double frequencies[] = {523, 659, 784};
    for (int i = 0; i < 3; ++i) {
        const double start = now + 0.16 * i;
        scheduleNote(output, start, frequencies[i], 0.02, 0.18, 0.08, start + 0.2, Waveform::Sine);
    }
}

void playLeaveCue()
{
    if (auto *output = sharedAudioOutput())
        scheduleLeaveCue(*output);
}

void playMicCue(bool on)
{
    if (auto *output = sharedAudioOutput())
        scheduleMicCue(*output, on);
}

void playDeafenCue(bool deafened)
{
    if (auto *output = sharedAudioOutput())
        scheduleDeafenCue(*output, deafened);
}

} // namespace zarimok
