/*
 * Completes a set of cue calls with the functions that really play, leaving the calls a caller has
 * supplied untouched.
 */
#include "VoiceCues.h"

#include "ClipPlayers.h"
#include "SharedAudioOutput.h"
#include "ToneCues.h"

namespace zarimok {

namespace {

// An empty std::function tests false, which is how a missing call is recognised.
template <typename Call, typename Sound> void fillIn(Call &call, Sound sound)
{
    if (!call)
        call = sound;
}

} // namespace

VoiceCues withSystemSounds(VoiceCues cues)
{
    fillIn(cues.primeAudioOutput, &primeAudioOutput);
    fillIn(cues.playJoinCue, &playJoinCue);
    fillIn(cues.playLeaveCue, &playLeaveCue);
    fillIn(cues.playMicCue, &playMicCue);
    fillIn(cues.playDeafenCue, &playDeafenCue);
    fillIn(cues.playMemeClip, &playMemeClip);
    return cues;
}

} // namespace zarimok
