/*
 * Plays the leave, microphone and deafen tones by scheduling them on the shared output; without an
 * output device the call does nothing.
 */
#include "Cues.h"

#include "CueState.h"
#include "ToneCues.h"
#include "audio/DeviceAudioOutput.h"

namespace zarimok {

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
