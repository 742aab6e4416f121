#pragma once

#include <QString>

class QMediaPlayer;

namespace zarimok {

// The join clip and the meme clips, played by media players on their own thread
// (ClipThread.h). Every call returns at once and never reports a failure. Clips play on the
// system's default output, outside the voice mix.

// Opens the players of the join clip and the meme clips ahead, away from the UI thread, so
// that the first join cue or meme clip starts at once. Later calls do nothing.
void prepareClips();

// The join clip from its start (a playing one starts over), or two rising tones when the
// clip cannot start.
void playJoinCue();
// One of memeClips() by id; it replaces the meme clip playing. An unknown id plays nothing
// and leaves the playing clip alone.
void playMemeClip(const QString &id);

// Selects the FFmpeg media backend, which plays short clips whole; effective only before
// the process's first media object.
void selectMediaBackend();

// For tests that check what plays. These answer once the cue calls made before have been
// carried out on the clip thread; use a player only on that thread.
// The player of the join clip once a join cue has made it.
QMediaPlayer *joinClipPlayer();
// The player of the last meme clip started.
QMediaPlayer *currentMemePlayer();
// Every clip's player has been opened ahead (prepareClips).
bool clipsPrepared();

} // namespace zarimok
