#pragma once

#include <QString>
#include <functional>

namespace zarimok {

// The sounds that the voice session and the workspace start, handed to them as calls so
// that a test can hear which one plays when. Each call returns at once.
struct VoiceCues
{
    // Run while the user's click is still being handled (see SharedAudioOutput.h).
    std::function<void()> primeAudioOutput;
    std::function<void()> playJoinCue;
    std::function<void()> playLeaveCue;
    std::function<void(bool on)> playMicCue;
    std::function<void(bool deafened)> playDeafenCue;
    std::function<void(const QString &clipId)> playMemeClip;
};

// `cues` with every call left empty replaced by the real sound.
VoiceCues withSystemSounds(VoiceCues cues = {});

} // namespace zarimok
