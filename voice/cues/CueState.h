#pragma once

class QMediaPlayer;

namespace zarimok {

class DeviceAudioOutput;

// The module's long-lived sound objects, for the cue functions and for tests
// that check what plays.

// The one output that tones play on, made at first use and never closed;
// nullptr when the system has no output device.
DeviceAudioOutput *sharedAudioOutput();

// The players live on the clip thread (ClipThread.h); these two answer once the cue calls
// made before have been carried out there. Use a player only on that thread.
// The player of the join clip once a join cue has made it.
QMediaPlayer *joinClipPlayer();
// The player of the last meme clip started.
QMediaPlayer *currentMemePlayer();
// Every clip's player has been opened ahead (prepareClips).
bool clipsPrepared();
// Speaker-test outputs not yet closed.
int openSpeakerTestOutputs();

// Selects the FFmpeg media backend, which plays short clips whole; effective
// only before the process's first media object.
void selectMediaBackend();

} // namespace zarimok
