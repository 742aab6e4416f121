#include "AssetKeys.h"
#include "AssetTable.h"
#include "CueState.h"
#include "Cues.h"
#include "MemeClips.h"
#include "ToneCues.h"
#include "audio/DeviceAudioOutput.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcCues, "zarimok.voice.cues")

namespace zarimok {
namespace {

constexpr float kMemeClipLevel = 0.9f;

// Players are children of the application object, so they go before the
// media system does at exit.
QPointer<QMediaPlayer> s_joinPlayer;
QPointer<QMediaPlayer> s_memePlayer;
// A join cue asked the clip to play and it has not sounded yet: an error now
// means it could not start.
bool s_joinStartPending = false;

void playJoinFallback()
{
    if (auto *output = sharedAudioOutput())
        scheduleJoinFallbackCue(*output);
}

// A player over the clip's plain bytes, loading the whole clip at once; nullptr
// when the clip is not packaged.
QMediaPlayer *createClipPlayer(QStringView key, float level)
{
    selectMediaBackend();
    auto *player = new QMediaPlayer(QCoreApplication::instance());
    QIODevice *clip = openAsset(key, player);
    if (!clip) {
        qCInfo(lcCues) << "clip not packaged:" << key;
        delete player;
        return nullptr;
    }
    auto *audio = new QAudioOutput(player);
    audio->setVolume(level);
    player->setAudioOutput(audio);
    QObject::connect(player, &QMediaPlayer::errorOccurred, player,
                     [key = key.toString()](QMediaPlayer::Error error, const QString &text) {
                         qCInfo(lcCues) << "clip failed:" << key << error << text;
                     });
    // The name only tells the demuxer what the bytes are.
    player->setSourceDevice(clip, QUrl(QStringLiteral("clip.mp4")));
    return player;
}

bool hasFailed(const QMediaPlayer *player)
{
    return player->error() != QMediaPlayer::NoError ||
           player->mediaStatus() == QMediaPlayer::InvalidMedia;
}

QMediaPlayer *ensureJoinPlayer()
{
    if (s_joinPlayer)
        return s_joinPlayer;
    s_joinPlayer = createClipPlayer(kJoinClipAsset, 1.0f);
    if (!s_joinPlayer)
        return nullptr;
    QObject::connect(s_joinPlayer, &QMediaPlayer::errorOccurred, s_joinPlayer, [] {
        if (std::exchange(s_joinStartPending, false))
            playJoinFallback();
    });
    QObject::connect(s_joinPlayer, &QMediaPlayer::positionChanged, s_joinPlayer,
                     [](qint64 position) {
                         if (position > 0)
                             s_joinStartPending = false;
                     });
    return s_joinPlayer;
}

} // namespace

void selectMediaBackend()
{
    // The GStreamer backend drops the sound of short clips.
    static const bool selected = qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    Q_UNUSED(selected);
}

// Before anything in the process can touch the media system.
Q_COREAPP_STARTUP_FUNCTION(selectMediaBackend)

void playJoinCue()
{
    primeAudioOutput();
    QMediaPlayer *player = ensureJoinPlayer();
    if (!player || hasFailed(player)) {
        playJoinFallback();
        return;
    }
    player->setPosition(0);
    s_joinStartPending = true;
    player->play();
    if (hasFailed(player) && std::exchange(s_joinStartPending, false))
        playJoinFallback();
}

void playMemeClip(const QString &id)
{
    const MemeClip *clip = findMemeClip(id);
    if (!clip)
        return;
    primeAudioOutput();
    if (s_memePlayer) {
        s_memePlayer->stop(); // pauses at once and rewinds
        s_memePlayer->deleteLater();
    }
    s_memePlayer = createClipPlayer(clip->src, kMemeClipLevel);
    if (s_memePlayer)
        s_memePlayer->play();
}

QMediaPlayer *joinClipPlayer()
{
    return s_joinPlayer;
}
QMediaPlayer *currentMemePlayer()
{
    return s_memePlayer;
}

} // namespace zarimok
