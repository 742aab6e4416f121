#pragma once

#include "cues/VoiceCues.h"
#include "keys/TalkKeys.h"
#include "media/DefaultMediaRoomFactory.h"
#include "media/MediaRoom.h"
#include "prefs/DeferredVolumeSave.h"
#include "prefs/VoicePrefs.h"
#include "session/ParticipantTile.h"
#include "session/ParticipantTileModel.h"
#include "session/RejoinSchedule.h"
#include "share/DefaultDisplayCaptureFactory.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zarimok {

class ApiClient;
class ScreenShare;
struct MediaGrant;

// The signed-in user's connection to one voice room on the media server, and the live
// picture of that room for the views: tiles, speakers, levels and the user's own flags.
// It never talks to the gateway; announcing joins and flags there is the workspace's job.
// The user's screen share is its ScreenShare part, which works on the session's room.
// A media connection that goes is shown at once (Reconnecting) and won back without the
// user: first by the SDK itself, then by fresh joins with new grants (RejoinSchedule); the
// user's flags and devices survive it, and `session` stays, so nobody's roster changes.
//
// Everything runs on the UI thread. Operations are asynchronous and not serialised: each
// takes the current room once when it starts, while the flags are read at every step.
class VoiceSession : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The workspace owns the voice session")
    // A VoiceSessionInfo while connected, else null.
    Q_PROPERTY(QVariant session READ sessionValue NOTIFY sessionChanged)
    // The room being joined, connected, regained or lost (a VoiceSessionInfo); null when idle
    // or dropped.
    Q_PROPERTY(QVariant targetRoom READ targetRoomValue NOTIFY targetRoomChanged)
    Q_PROPERTY(zarimok::VoiceSession::State state READ state NOTIFY stateChanged)
    // The state as the voice bar and the stage say it; empty when there is nothing to say.
    Q_PROPERTY(QString statusText READ statusText NOTIFY stateChanged)
    // The media server's rating of this user's connection; NoSignal while regaining it.
    Q_PROPERTY(zarimok::VoiceSession::Quality quality READ quality NOTIFY qualityChanged)
    Q_PROPERTY(QString qualityText READ qualityText NOTIFY qualityChanged)
    // The local participant first, then the remote ones in the SDK's order.
    Q_PROPERTY(zarimok::ParticipantTileModel *tiles READ tileModel CONSTANT)
    // Identities of the active speakers.
    Q_PROPERTY(QStringList speaking READ speaking NOTIFY speakingChanged)
    // Playback level per volume key, 0 to 2; an absent key means 1.
    Q_PROPERTY(QVariantMap volumes READ volumes NOTIFY volumesChanged)
    // Volume keys this user has silenced for themself.
    Q_PROPERTY(QStringList mutedForMe READ mutedForMe NOTIFY mutedForMeChanged)
    // The global and in-window keys for talking, muting and deafening.
    Q_PROPERTY(zarimok::TalkKeys *keys READ keys CONSTANT)
    Q_PROPERTY(bool micOn READ micOn NOTIFY micOnChanged)
    Q_PROPERTY(bool deafened READ deafened NOTIFY deafenedChanged)
    Q_PROPERTY(bool screenOn READ screenOn NOTIFY screenOnChanged)
    // The last voice error line; empty when none. Cleared only by the next join.
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)

public:
    enum class State {
        Idle,      // no room
        Joining,   // a join is under way
        Connected, // `session` is set
        // The media connection went; `session` stays and the tiles are kept, greyed, while
        // the SDK and then fresh joins try to get back.
        Reconnecting,
        Lost,    // getting back failed for two minutes; only the user joins again
        Dropped, // the media server ended the room on purpose; the next join or leave cleans up
    };
    Q_ENUM(State)

    // As ConnectionQuality, for the views (its names share QML's one scope with State's).
    enum class Quality { Excellent, Good, Poor, NoSignal };
    Q_ENUM(Quality)

    // How long a connect may take before the join gives up.
    static constexpr std::chrono::milliseconds connectLimit{10000};

    // How a join ended. A join replaced by a newer one answers its failure but leaves the
    // session (room, flags, `error`) to the newer join.
    struct JoinResult
    {
        std::optional<QString> error; // none on success
        bool superseded = false;
    };
    using JoinCallback = std::function<void(const JoinResult &)>;

    // `api` must outlive the session; `token` is the signed-in user's. Without
    // `displays` a share ends quietly, as a cancelled picker does. The session plays the
    // join, leave, microphone and deafen cues of `cues` (the real sounds where left empty),
    // and runs on `timers` (real ones where left empty).
    VoiceSession(ApiClient *api, const QString &token,
                 std::shared_ptr<MediaRoomFactory> rooms = defaultMediaRoomFactory(),
                 std::shared_ptr<DisplayCaptureFactory> displays = defaultDisplayCaptureFactory(),
                 VoiceCues cues = {}, QObject *parent = nullptr, VoiceTimers timers = {});
    ~VoiceSession() override;

    std::optional<VoiceSessionInfo> session() const { return m_session; }
    State state() const { return m_state; }
    std::optional<VoiceSessionInfo> targetRoom() const { return m_target; }
    QString statusText() const;
    Quality quality() const { return m_quality; }
    QString qualityText() const;
    ParticipantTileModel *tileModel() const { return m_tiles; }
    const QList<ParticipantTile> &tiles() const { return m_tiles->tiles(); }
    // The room's active speakers, and the user at once while they hold the talk key.
    QStringList speaking() const;
    QVariantMap volumes() const { return m_volumes.toVariantMap(); }
    // The playback level under a volume key, 1 when none is stored.
    double level(const QString &key) const;
    QStringList mutedForMe() const { return m_muted.keys(); }
    TalkKeys *keys() const { return m_keys; }
    bool micOn() const { return m_micOn; }
    bool deafened() const { return m_deafened; }
    bool screenOn() const;
    QString error() const { return m_error; }

    // Tears down any room first (no leave cue), then connects to `info.roomId`. Only the
    // workspace joins, since it announces the join on the gateway.
    void join(const VoiceSessionInfo &info, JoinCallback done = {});
    // Disconnects and plays the leave cue, with or without a room.
    Q_INVOKABLE void leave();
    Q_INVOKABLE void toggleMic();
    Q_INVOKABLE void toggleDeafen();
    // Starts a share in "high" or "standard" quality, or stops the running one (see
    // ScreenShare). Every failure to start ends quietly with `screenOn` false.
    Q_INVOKABLE void toggleScreen(const QString &quality = QStringLiteral("high"));
    // Stores the level (clamped to 0..2) under the key at once and saves the preferences.
    Q_INVOKABLE void setUserVolume(const QString &key, double level);
    // Silences (or lets through again) one volume key for this user only, and stores it.
    Q_INVOKABLE void setMutedForMe(const QString &key, bool muted);
    // Push-to-talk: the microphone is sent while held (and briefly after) and the mode is
    // push-to-talk; a muted microphone stays silent.
    Q_INVOKABLE void setTalkKeyHeld(bool held);
    // `kind` is "audioinput" or "audiooutput"; an empty id selects the system default.
    Q_INVOKABLE void switchDevice(const QString &kind, const QString &deviceId);
    // Re-applies the stored noise-suppression choice, input mode, sensitivity and keys to
    // the running microphone.
    Q_INVOKABLE void applyMicPrefs();

Q_SIGNALS:
    void sessionChanged();
    void targetRoomChanged();
    void stateChanged();
    void qualityChanged();
    void speakingChanged();
    void volumesChanged();
    void mutedForMeChanged();
    void micOnChanged();
    void deafenedChanged();
    void screenOnChanged();
    void errorChanged();

private:
    class RoomEvents;
    struct JoinAttempt;

    QVariant sessionValue() const;
    QVariant targetRoomValue() const;

    using Attempt = std::shared_ptr<JoinAttempt>;
    void requestGrant(const Attempt &attempt);
    void connectRoom(const Attempt &attempt, const MediaGrant &grant);
    void prepareAudio(const Attempt &attempt);
    void startMicrophone(const Attempt &attempt);
    void finishJoin(const Attempt &attempt);
    void failJoin(const Attempt &attempt, const QString &message);
    // The attempt is still the latest join and nothing has torn it down.
    bool isCurrent(const JoinAttempt &attempt) const;
    // Completions for media calls made with this session as their context, so neither runs
    // once the session is gone.
    // Runs `step` when the attempt is still current, else answers it as superseded.
    MediaCallback whileCurrent(const Attempt &attempt,
                               std::function<void(const MediaOutcome &)> step);
    // Runs `step` unless `room` is no longer the current room.
    MediaCallback whileRoom(const std::shared_ptr<MediaRoom> &room,
                            std::function<void(const MediaOutcome &)> step);

    void teardown(bool userLeft, std::function<void()> afterDisconnect = {});
    // Lets go of the room (its share, sinks and connection) and makes every join under way
    // stale; the flags, `session` and the state stay.
    void releaseRoom(std::function<void()> afterDisconnect = {});

    // Getting a lost media connection back.
    void onConnectionState(MediaConnectionState state);
    void holdTilesForReconnect();
    void rejoinLater();
    void rejoin();
    void giveUpRejoining();

    void rebuildTiles();
    void applyVolumes();
    // The level a volume key is played at now: 0 when deafened or silenced for this user.
    double playedLevel(const QString &key) const;
    // The microphone's gate for the stored mode and sensitivity and the talk key.
    GateOptions talkGate(const VoicePrefs &prefs);
    void applyGate();
    void broadcastVoiceStatus(const std::shared_ptr<MediaRoom> &room,
                              std::function<void()> then = {});
    void setMicrophoneFlag(bool on);
    void setDeafenFlag(bool deafened);
    void setSpeaking(const QStringList &speaking);
    void setSession(std::optional<VoiceSessionInfo> session);
    void setState(State state);
    void setTarget(std::optional<VoiceSessionInfo> target);
    void setQuality(Quality quality);
    void setError(const QString &error);

    // Room events, from the current room only.
    void onTrackSubscribed(RemoteTrackPublication *publication);
    void onTrackUnsubscribed(RemoteTrackPublication *publication);
    void onDataReceived(const QByteArray &payload, RemoteParticipant *sender);
    void onDisconnected(DisconnectReason reason);

    ApiClient *m_api;
    QString m_token;
    std::shared_ptr<MediaRoomFactory> m_rooms;
    const VoiceCues m_cues;

    std::shared_ptr<MediaRoom> m_room;
    std::unique_ptr<RoomEvents> m_roomEvents;
    quint64 m_joinGeneration = 0;
    QHash<QString, std::shared_ptr<PlaybackSink>> m_playbackSinks; // by track sid
    QSet<QString> m_remoteDeafened;
    // The devices of the current call; getting back into the room keeps them.
    QString m_micInUse;
    QString m_speakerInUse;

    std::optional<VoiceSessionInfo> m_session;
    std::optional<VoiceSessionInfo> m_target;
    State m_state = State::Idle;
    Quality m_quality = Quality::Excellent;
    RejoinSchedule m_rejoins;
    const std::unique_ptr<RetryTimer> m_connectLimit;
    ParticipantTileModel *m_tiles;
    QStringList m_speaking;
    QJsonObject m_volumes;
    QJsonObject m_muted; // volume keys silenced for this user
    GateOptions m_gate;
    // A slider drag saves once, when it goes quiet, and at the latest when the room is left.
    DeferredVolumeSave m_volumeSave;
    bool m_micOn = true;
    bool m_deafened = false;
    bool m_talkKeyHeld = false;
    QString m_error;
    TalkKeys *m_keys = nullptr; // a child of the session
    // Last, so that it goes first: its cleaner reads the levels and the deafen flag above.
    std::unique_ptr<ScreenShare> m_share;
};

} // namespace zarimok
