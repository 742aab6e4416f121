#include "ClipPlayers.h"

#include "AssetKeys.h"
#include "AssetTable.h"
#include "ClipThread.h"
#include "MemeClips.h"
#include "SharedAudioOutput.h"
#include "ToneCues.h"
#include "audio/DeviceAudioOutput.h"

#include <QAudioOutput>
#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>

Q_LOGGING_CATEGORY(lcCues, "zarimok.voice.cues", QtInfoMsg)

using namespace Qt::StringLiterals;

namespace zarimok {
namespace {

constexpr float kMemeClipLevel = 0.9f;

// Players live on the clip thread (ClipThread.h) and are touched only there; each clip
// keeps its player once opened, since rewinding a loaded one is free.
QPointer<QMediaPlayer> s_joinPlayer;
QHash<QString, QPointer<QMediaPlayer>> s_memePlayers;
QPointer<QMediaPlayer> s_memePlayer; // the current one
// A join cue asked the clip to play and it has not sounded yet: an error now
// means it could not start.
bool s_joinStartPending = false;
bool s_clipsPrepared = false;

// The tones play on the shared output, which belongs to the UI thread.
void playJoinFallback()
{
    if (auto *output = sharedAudioOutput())
        scheduleJoinFallbackCue(*output);
}

void playJoinFallbackFromClipThread()
{
    qCDebug(lcCues) << "the join clip could not start; the two tones play instead";
    postToUiThread(playJoinFallback);
}

// A player over the clip's plain bytes, loading the whole clip at once; nullptr
// when the clip is not packaged.
QMediaPlayer *createClipPlayer(QStringView key, float level)
{
    auto *player = new QMediaPlayer(clipThreadHost());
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

// Qt 6.4's FFmpeg backend crashes its audio thread when a clip with sound
// plays while the system has no output device at all; nothing would be heard
// anyway, so no clip starts then.
bool hasOutputDevice()
{
    return !QMediaDevices::defaultAudioOutput().isNull();
}

bool hasFailed(const QMediaPlayer *player)
{
    return player->error() != QMediaPlayer::NoError ||
           player->mediaStatus() == QMediaPlayer::InvalidMedia;
}

QPointer<QMediaPlayer> &memePlayerFor(const MemeClip &clip)
{
    QPointer<QMediaPlayer> &player = s_memePlayers[clip.id];
    if (!player)
        player = createClipPlayer(clip.src, kMemeClipLevel);
    return player;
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
            playJoinFallbackFromClipThread();
    });
    QObject::connect(s_joinPlayer, &QMediaPlayer::positionChanged, s_joinPlayer,
                     [](qint64 position) {
                         if (position > 0)
                             s_joinStartPending = false;
                     });
    return s_joinPlayer;
}

void startJoinClip()
{
    QMediaPlayer *player = ensureJoinPlayer();
    if (!player || hasFailed(player)) {
        playJoinFallbackFromClipThread();
        return;
    }
    // Stopping rewinds to the start; a seek while playing stalls Qt 6.4's
    // FFmpeg player.
    player->stop();
    s_joinStartPending = true;
    player->play();
    if (hasFailed(player) && std::exchange(s_joinStartPending, false))
        playJoinFallbackFromClipThread();
}

void stopMemeClip()
{
    if (s_memePlayer)
        s_memePlayer->stop(); // pauses at once and rewinds
}

void startMemeClip(const MemeClip &clip)
{
    stopMemeClip();
    QPointer<QMediaPlayer> &player = memePlayerFor(clip);
    s_memePlayer = player;
    if (!player)
        return;
    player->stop(); // from the start, also when this clip was the one playing
    player->play();
}

bool hasFfmpegMediaPlugin()
{
    const QStringList folders = QCoreApplication::libraryPaths();
    return std::any_of(folders.cbegin(), folders.cend(), [](const QString &folder) {
        return !QDir(folder + u"/multimedia"_s)
                    .entryList({u"*ffmpegmediaplugin*"_s}, QDir::Files)
                    .isEmpty();
    });
}

} // namespace

void selectMediaBackend()
{
    static const bool once = [] {
        // The user's own choice stands.
        if (qEnvironmentVariableIsSet("QT_MEDIA_BACKEND")) {
            qCInfo(lcCues) << "media backend chosen by QT_MEDIA_BACKEND:"
                           << qEnvironmentVariable("QT_MEDIA_BACKEND");
            return true;
        }
        if (!hasFfmpegMediaPlugin()) {
            qCWarning(lcCues) << "Qt's FFmpeg media plugin is not installed; the default media "
                                 "backend plays the clips, and it may cut short ones.";
            return true;
        }
        // The GStreamer backend drops the sound of short clips.
        return qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    }();
    Q_UNUSED(once);
}

// Before anything in the process can touch the media system.
Q_COREAPP_STARTUP_FUNCTION(selectMediaBackend)

void playJoinCue()
{
    primeAudioOutput();
    if (!hasOutputDevice()) {
        playJoinFallback(); // plays nothing either, but on the same road
        return;
    }
    postToClipThread(startJoinClip);
}

void playMemeClip(const QString &id)
{
    const MemeClip *clip = findMemeClip(id);
    if (!clip)
        return;
    primeAudioOutput();
    if (!hasOutputDevice()) {
        postToClipThread(stopMemeClip);
        return;
    }
    postToClipThread([clip] { startMemeClip(*clip); });
}

void prepareClips()
{
    static bool asked = false;
    if (std::exchange(asked, true) || !hasOutputDevice())
        return;
    // One clip per task, so that a cue asked for meanwhile does not wait for all of them.
    const auto openNext = [](const auto &self, qsizetype next) -> void {
        postToClipThread([self, next] {
            const QList<MemeClip> &memes = memeClips();
            if (next == 0)
                ensureJoinPlayer();
            else
                memePlayerFor(memes.at(next - 1));
            if (next < memes.size())
                self(self, next + 1);
            else
                s_clipsPrepared = true;
        });
    };
    openNext(openNext, 0);
}

QMediaPlayer *joinClipPlayer()
{
    QMediaPlayer *player = nullptr;
    runOnClipThread([&player] { player = s_joinPlayer; });
    return player;
}
bool clipsPrepared()
{
    bool prepared = false;
    runOnClipThread([&prepared] { prepared = s_clipsPrepared; });
    return prepared;
}
QMediaPlayer *currentMemePlayer()
{
    QMediaPlayer *player = nullptr;
    runOnClipThread([&player] { player = s_memePlayer; });
    return player;
}

} // namespace zarimok
