#pragma once

// What a clip player is doing, read on the clip thread where the player lives.

#include "cues/ClipThread.h"

#include <QMediaPlayer>

namespace zarimok::test {

inline qint64 positionOf(QMediaPlayer *player)
{
    qint64 position = -1;
    runOnClipThread([&] { position = player->position(); });
    return position;
}

inline QMediaPlayer::PlaybackState stateOf(QMediaPlayer *player)
{
    QMediaPlayer::PlaybackState state = QMediaPlayer::StoppedState;
    runOnClipThread([&] { state = player->playbackState(); });
    return state;
}

inline bool hasFailed(QMediaPlayer *player)
{
    bool failed = false;
    runOnClipThread([&] {
        failed = player->error() != QMediaPlayer::NoError ||
                 player->mediaStatus() == QMediaPlayer::InvalidMedia;
    });
    return failed;
}

inline void stopPlayer(QMediaPlayer *player)
{
    runOnClipThread([player] { player->stop(); });
}

} // namespace zarimok::test
