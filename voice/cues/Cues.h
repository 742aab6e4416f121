#pragma once

#include <QByteArray>
#include <QString>

namespace zarimok {

// Short sounds that mark voice events, and the meme clips. Every call returns
// at once and never reports a failure: a sound that cannot play is skipped.
// Cues and clips play on the system's default output, outside the voice mix.

// Makes sure the shared output exists and runs, and prepares the clips; call it while a
// user's click is being handled so a cue that arrives later from the network sounds at once.
void primeAudioOutput();

// Opens the players of the join clip and the meme clips ahead, away from the UI thread, so
// that the first join cue or meme clip starts at once. Later calls do nothing.
void prepareClips();

// The join clip from its start (a playing one starts over), or two rising
// tones when the clip cannot start.
void playJoinCue();
void playLeaveCue();
void playMicCue(bool on);
void playDeafenCue(bool deafened);
// Three notes on the output device with this QMediaDevices id (the system
// default when empty or unknown), on an output of its own closed after 800 ms.
void playSpeakerTest(const QByteArray &deviceId = {});
// One of memeClips() by id; it replaces the meme clip playing. An unknown id
// plays nothing and leaves the playing clip alone.
void playMemeClip(const QString &id);

} // namespace zarimok
