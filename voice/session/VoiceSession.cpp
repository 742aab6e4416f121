/*
 * Drives a voice connection from the grant request to a joined room and back to idle. A join
 * passes through requestGrant(), connectRoom(), prepareAudio(), startMicrophone() and
 * finishJoin(), each begun by the callback of the one before; failures go to failJoin().
 * releaseRoom() raises m_joinGeneration, which makes the callbacks of earlier attempts stale. Room
 * events come in through RoomEvents, and several of them end in rebuildTiles(), which recomputes
 * the picture from the room. A lost connection keeps the session and target, and rejoin() runs the
 * same steps again with a fresh room.
 */
#include "session/VoiceSession.h"

#include "ApiClient.h"
#include "media/CaptureConstraints.h"
#include "media/MediaFailures.h"
#include "prefs/VoicePrefs.h"
#include "session/RoomPicture.h"
#include "session/ScreenShare.h"
#include "session/VoiceSessionLog.h"
#include "session/VoiceStatus.h"

#include <algorithm>
#include <cmath>

namespace zarimok {

namespace {

// Also the answer to a join that a later one, or a leave, has overtaken.
QString connectFailedText()
{
    return QStringLiteral("Sese bağlanılamadı");
}

QString micFailedAtJoinText()
{
    return QStringLiteral("Mikrofon açılamadı. İzin ve aygıt ayarını kontrol et.");
}

} // namespace

// One call of `join`, from the grant request to its answer.
struct VoiceSession::JoinAttempt
{
    quint64 generation = 0;
    VoiceSessionInfo info;
    JoinCallback done;
    VoicePrefs prefs;
    std::shared_ptr<MediaRoom> room;
    // Getting back into the room of `session` after the connection went: no cue, no
    // answer, and the user's flags as they are.
    bool rejoin = false;

    // Runs the callback at most once; later calls find it empty. When the connect limit has failed
    // a join, for instance, the late connect callback answers again to no effect. A rejoin has no
    // callback at all.
    void answer(JoinResult result)
    {
        if (auto callback = std::exchange(done, {}))
            callback(result);
    }
};

// connectionQualityChanged() casts one enum to the other by number, so both must keep the same
// values.
static_assert(int(ConnectionQuality::Lost) == int(VoiceSession::Quality::NoSignal),
              "the session's quality mirrors the media layer's, value for value");

// Hands the current room's events to the session; events of any other room are dropped.
class VoiceSession::RoomEvents : public RoomEventHandler
{
public:
    RoomEvents(VoiceSession *session, const MediaRoom *room)
        : m_session(session)
        , m_room(room)
    {
    }

    void trackSubscribed(RemoteTrackPublication *publication, RemoteParticipant *) override
    {
        if (isCurrent())
            m_session->onTrackSubscribed(publication);
    }
    void trackUnsubscribed(RemoteTrackPublication *publication, RemoteParticipant *) override
    {
        if (isCurrent())
            m_session->onTrackUnsubscribed(publication);
    }
    void participantsChanged() override
    {
        if (isCurrent())
            m_session->rebuildTiles();
    }
    void dataReceived(const QByteArray &payload, RemoteParticipant *sender) override
    {
        if (isCurrent())
            m_session->onDataReceived(payload, sender);
    }
    void activeSpeakersChanged(const QStringList &identities) override
    {
        // Nobody is heard while the connection is being regained.
        if (isCurrent() && m_session->m_state != State::Reconnecting)
            m_session->setSpeaking(identities);
    }
    void connectionStateChanged(MediaConnectionState state) override
    {
        if (isCurrent())
            m_session->onConnectionState(state);
    }
    void connectionQualityChanged(const QString &identity, ConnectionQuality quality) override
    {
        const LocalParticipant *me =
            m_session->m_room ? m_session->m_room->localParticipant() : nullptr;
        // Only the user's own quality is shown, and only while connected, so a late report does
        // not replace the NoSignal set by onDisconnected().
        if (isCurrent() && me && me->identity() == identity &&
            m_session->m_state == State::Connected)
            m_session->setQuality(Quality(int(quality)));
    }
    void disconnected(DisconnectReason reason) override
    {
        // onDisconnected() may release the room, which destroys this handler: nothing of it may be
        // used after the call.
        if (isCurrent())
            m_session->onDisconnected(reason);
    }

private:
    // Compares addresses only; m_room is not dereferenced, as its room may be gone.
    bool isCurrent() const { return m_session->m_room.get() == m_room; }

    VoiceSession *m_session;
    const MediaRoom *m_room;
};

VoiceSession::VoiceSession(ApiClient *api, const QString &token,
                           std::shared_ptr<MediaRoomFactory> rooms,
                           std::shared_ptr<DisplayCaptureFactory> displays, VoiceCues cues,
                           QObject *parent, VoiceTimers timers)
    : QObject(parent)
    , m_api(api)
    , m_token(token)
    , m_rooms(std::move(rooms))
    , m_cues(withSystemSounds(std::move(cues)))
    , m_rejoins(std::move(timers.rejoin), std::move(timers.giveUp))
    , m_connectLimit(timers.connectLimit ? std::move(timers.connectLimit) : makeRetryTimer())
    , m_tiles(new ParticipantTileModel(this))
    , m_volumes(loadVoicePrefs().volumes)
    , m_muted(loadVoicePrefs().muted)
    // The cleaner takes each voice out of the shared sound as loud as this client plays it.
    , m_share(std::make_unique<ScreenShare>(
          std::move(displays), [this] { return m_room; },
          [this](const QString &identity) { return playedLevel(identity); }))
{
    m_keys = new TalkKeys(this);
    connect(m_keys, &TalkKeys::talkKeyHeldChanged, this, &VoiceSession::setTalkKeyHeld);
    connect(m_keys, &TalkKeys::muteToggled, this, &VoiceSession::toggleMic);
    connect(m_keys, &TalkKeys::deafenToggled, this, &VoiceSession::toggleDeafen);
    connect(m_share.get(), &ScreenShare::onChanged, this, &VoiceSession::screenOnChanged);
    connect(m_share.get(), &ScreenShare::tilesChanged, this, &VoiceSession::rebuildTiles);
}

VoiceSession::~VoiceSession()
{
    teardown(false);
}

QVariant VoiceSession::sessionValue() const
{
    return m_session ? QVariant::fromValue(*m_session) : QVariant();
}

QVariant VoiceSession::targetRoomValue() const
{
    return m_target ? QVariant::fromValue(*m_target) : QVariant();
}

// --- join ---------------------------------------------------------------------------

void VoiceSession::join(const VoiceSessionInfo &info, JoinCallback done)
{
    m_cues.primeAudioOutput();
    // An error left by an earlier join goes as soon as a new one begins.
    setError({});
    auto attempt = std::make_shared<JoinAttempt>();
    attempt->info = info;
    attempt->done = std::move(done);
    // The old room is gone before the new one asks for the same identity.
    teardown(false, [this, attempt] {
        if (isCurrent(*attempt))
            requestGrant(attempt);
        else
            attempt->answer({connectFailedText(), true});
    });
    // Read after teardown(), which raises it. The callback above runs later, queued or on the
    // disconnect's completion, and compares with this value; a leave or another join in between
    // makes the two differ.
    attempt->generation = m_joinGeneration;
    // teardown() cleared the target and went to Idle, so both are set after it.
    setTarget(info);
    setState(State::Joining);
}

// Back into the room of `session` after the connection went (see VoiceSessionReconnect.cpp).
void VoiceSession::rejoin()
{
    // An attempt that comes due after a leave finds another state and does nothing.
    if (m_state != State::Reconnecting || !m_target)
        return;
    auto attempt = std::make_shared<JoinAttempt>();
    attempt->info = *m_target;
    attempt->rejoin = true;
    // Raises the generation, so the attempt takes its number afterwards. State, target and tiles
    // stay, and the views keep showing the room being regained.
    releaseRoom();
    attempt->generation = m_joinGeneration;
    qCInfo(lcVoiceSession) << "joining voice room" << attempt->info.roomId << "again";
    requestGrant(attempt);
}

bool VoiceSession::isCurrent(const JoinAttempt &attempt) const
{
    return attempt.generation == m_joinGeneration;
}

// Wraps a step so that it runs only while its attempt is current. An overtaken attempt is answered
// instead of silently dropped, so that the caller of join() is not left waiting.
MediaCallback VoiceSession::whileCurrent(const Attempt &attempt,
                                         std::function<void(const MediaOutcome &)> step)
{
    return [this, attempt, step = std::move(step)](const MediaOutcome &outcome) {
        if (isCurrent(*attempt))
            step(outcome);
        else
            attempt->answer({connectFailedText(), true});
    };
}

void VoiceSession::requestGrant(const Attempt &attempt)
{
    m_api->livekitToken(m_token, attempt->info.roomId, this,
                        [this, attempt](const ApiResult<MediaGrant> &result) {
                            // Checked before the result, so that a late grant, good or bad,
                            // neither opens a room nor tears down a newer attempt.
                            if (!isCurrent(*attempt))
                                attempt->answer({connectFailedText(), true});
                            else if (!result)
                                failJoin(attempt, errorText(result.failure()));
                            else
                                connectRoom(attempt, result.value());
                        });
}

void VoiceSession::connectRoom(const Attempt &attempt, const MediaGrant &grant)
{
    // Read anew for each attempt, so a setting changed since the last one counts; on a rejoin only
    // the devices stay those in use.
    attempt->prefs = loadVoicePrefs();
    if (attempt->rejoin) {
        attempt->prefs.micId = m_micInUse;
        attempt->prefs.speakerId = m_speakerInUse;
    }
    m_micInUse = attempt->prefs.micId;
    m_speakerInUse = attempt->prefs.speakerId;
    RoomOptions options;
    options.audioCaptureDefaults =
        captureConstraints(attempt->prefs.micId, attempt->prefs.noiseSuppression);
    QString createError;
    std::shared_ptr<MediaRoom> room = m_rooms->createRoom(options, &createError);
    if (!room) {
        failJoin(attempt, createError);
        return;
    }
    // Current before connecting, so that a teardown meanwhile reaches it.
    attempt->room = room;
    m_room = room;
    m_roomEvents = std::make_unique<RoomEvents>(this, room.get());
    // The room gets a bare pointer to the handler, so releaseRoom() unhooks it before destroying
    // it.
    room->setEventHandler(m_roomEvents.get());
    // The SDK's own limits leave a server that never answers waiting longer than a user does.
    m_connectLimit->start(connectLimit, [this, attempt] {
        if (!isCurrent(*attempt))
            return;
        qCWarning(lcVoiceSession) << "the media server did not answer within"
                                  << connectLimit.count() << "ms";
        // This releases the room and raises the generation, so a connect result that still arrives
        // is stale.
        failJoin(attempt, mediaUnreachableText());
    });
    room->connect(grant.url, grant.token, this,
                  whileCurrent(attempt, [this, attempt](const MediaOutcome &outcome) {
                      // The limit covers the connecting alone, not the audio steps that follow.
                      m_connectLimit->stop();
                      if (outcome.ok)
                          prepareAudio(attempt);
                      else
                          failJoin(attempt, outcome.message);
                  }));
}

// The order is playback, microphone device, speaker device, then the microphone itself. Without a
// microphone id, switchSpeaker is called directly with a made-up success, so a speaker id alone
// switches just the speaker.
void VoiceSession::prepareAudio(const Attempt &attempt)
{
    const std::shared_ptr<MediaRoom> room = attempt->room;
    const QString micId = attempt->prefs.micId;
    const QString speakerId = attempt->prefs.speakerId;
    // Each step's failure is ignored; an empty device id keeps the default device.
    room->startAudio(
        this, whileCurrent(attempt, [this, attempt, room, micId, speakerId](const MediaOutcome &) {
            auto switchSpeaker = [this, attempt, room, speakerId](const MediaOutcome &) {
                if (speakerId.isEmpty())
                    startMicrophone(attempt);
                else
                    room->switchActiveDevice(
                        MediaDeviceKind::AudioOutput, speakerId, this,
                        whileCurrent(attempt, [this, attempt](const MediaOutcome &) {
                            startMicrophone(attempt);
                        }));
            };
            if (micId.isEmpty())
                switchSpeaker(MediaOutcome::success());
            else
                room->switchActiveDevice(MediaDeviceKind::AudioInput, micId, this,
                                         whileCurrent(attempt, switchSpeaker));
        }));
}

void VoiceSession::startMicrophone(const Attempt &attempt)
{
    LocalParticipant *me = attempt->room->localParticipant();
    if (!me) {
        // An empty message makes failJoin() show its general text.
        failJoin(attempt, {});
        return;
    }
    // Back in the room, the microphone stays as the user left it.
    if (attempt->rejoin && !m_micOn) {
        finishJoin(attempt);
        return;
    }
    CaptureOptions capture =
        captureConstraints(attempt->prefs.micId, attempt->prefs.noiseSuppression);
    // The gate goes in with the options, so that the user's talk mode applies as the microphone
    // opens.
    capture.gate = talkGate(attempt->prefs);
    me->setMicrophoneEnabled(
        true, capture, this, whileCurrent(attempt, [this, attempt, me](const MediaOutcome &first) {
            if (first.ok) {
                // Set before finishJoin(), because the status broadcast there carries the flag.
                setMicrophoneFlag(true);
                finishJoin(attempt);
                return;
            }
            qCWarning(lcVoiceSession) << "Mikrofon açılamadı" << first.message;
            // The chosen device or its options may be what failed: once more with the defaults.
            me->setMicrophoneEnabled(
                true, std::nullopt, this,
                whileCurrent(attempt, [this, attempt](const MediaOutcome &second) {
                    // A second failure does not fail the join: the user comes in with the
                    // microphone off and the error shown.
                    setMicrophoneFlag(second.ok);
                    if (!second.ok) {
                        qCWarning(lcVoiceSession) << "Mikrofon açılamadı" << second.message;
                        setError(micFailedAtJoinText());
                    }
                    finishJoin(attempt);
                }));
        }));
}

void VoiceSession::finishJoin(const Attempt &attempt)
{
    // The others are told the flags first. The session counts as connected once that message has
    // completed, whether or not it was delivered.
    broadcastVoiceStatus(attempt->room, [this, attempt] {
        // The broadcast does not check the attempt itself, and a leave may have come while the
        // message was under way.
        if (!isCurrent(*attempt)) {
            attempt->answer({connectFailedText(), true});
            return;
        }
        // Closes the window, so that giveUpRejoining() no longer runs and the next loss starts
        // with the shortest pause.
        m_rejoins.stop();
        setSession(attempt->info);
        setState(State::Connected);
        setQuality(Quality::Excellent);
        // After setState(): in Reconnecting rebuildTiles() returns at once, and the held tiles
        // would remain.
        rebuildTiles();
        if (attempt->rejoin) {
            qCInfo(lcVoiceSession) << "back in voice room" << attempt->info.roomId;
            return;
        }
        m_cues.playJoinCue();
        qCInfo(lcVoiceSession) << "joined voice room" << attempt->info.roomId;
        attempt->answer({});
    });
}

void VoiceSession::failJoin(const Attempt &attempt, const QString &message)
{
    qCWarning(lcVoiceSession) << "LiveKit join failed" << message;
    if (attempt->rejoin) {
        // A failed rejoin sets no error and keeps the state, the session and the tiles; what
        // follows is left to rejoinLater().
        releaseRoom();
        rejoinLater();
        return;
    }
    teardown(false);
    const QString text = message.isEmpty() ? connectFailedText() : message;
    // After teardown(), so that whoever sees the error or gets the answer finds the session idle.
    // The false marks a real failure; an overtaken join is answered with true.
    setError(text);
    attempt->answer({text, false});
}

// --- teardown -----------------------------------------------------------------------

void VoiceSession::teardown(bool userLeft, std::function<void()> afterDisconnect)
{
    // First, so that no pending attempt starts in the middle of the reset.
    m_rejoins.stop();
    releaseRoom(std::move(afterDisconnect));
    if (userLeft)
        m_cues.playLeaveCue();
    setSession(std::nullopt);
    setTarget(std::nullopt);
    m_tiles->setTiles({});
    setSpeaking({});
    // endWithRoom() stopped the capture but left this flag as it was.
    m_share->setOn(false);
    setDeafenFlag(false);
    // The flags do not carry over: the next join starts with the microphone on and nothing
    // deafened.
    setMicrophoneFlag(true);
    m_remoteDeafened.clear();
    setQuality(Quality::Excellent);
    // Last, so that a listener to stateChanged finds the rest already reset.
    setState(State::Idle);
}

void VoiceSession::releaseRoom(std::function<void()> afterDisconnect)
{
    // Every join under way is stale from here on.
    ++m_joinGeneration;
    m_connectLimit->stop();
    // The share goes before the room; disconnecting unpublishes it with everything else.
    m_share->endWithRoom();
    // Emptied before the disconnect, so that RoomEvents and whileRoom() see the room as gone when
    // anything still answers.
    const std::shared_ptr<MediaRoom> room = std::exchange(m_room, nullptr);
    if (room)
        room->setEventHandler(nullptr);
    m_roomEvents.reset();
    m_playbackSinks.clear();
    m_volumeSave.flush();
    if (room) {
        // The room lives until the server has been told.
        room->disconnect(this, [room, afterDisconnect](const MediaOutcome &) {
            if (afterDisconnect)
                afterDisconnect();
        });
    } else if (afterDisconnect) {
        // Queued even with no room to leave, because join() sets the attempt's generation only
        // after teardown() has returned.
        QMetaObject::invokeMethod(this, afterDisconnect, Qt::QueuedConnection);
    }
}

void VoiceSession::leave()
{
    teardown(true);
}

// --- tiles, levels and status ---------------------------------------------------------

void VoiceSession::rebuildTiles()
{
    // While reconnecting the room's picture is not to be trusted: the tiles stay as held.
    if (!m_room || m_state == State::Reconnecting)
        return;
    // This runs while joining too, so tiles can appear before the state is Connected.
    m_tiles->setTiles(buildTiles(*m_room, {m_micOn, m_deafened}, m_remoteDeafened));
    if (const LocalParticipant *me = m_room->localParticipant())
        m_share->setOn(me->isScreenShareEnabled());
    applyVolumes();
    for (RemoteParticipant *participant : m_room->remoteParticipants()) {
        for (RemoteTrackPublication *publication : participant->remoteTrackPublications()) {
            if (publication->source() == TrackSource::ScreenShare)
                requestFullShareQuality(*publication);
        }
    }
    m_share->refreshCleaner();
}

void VoiceSession::applyVolumes()
{
    // Qualified, because inside the class the member of the same name hides the free function.
    if (m_room)
        zarimok::applyVolumes(*m_room, [this](const QString &key) { return playedLevel(key); });
}

void VoiceSession::broadcastVoiceStatus(const std::shared_ptr<MediaRoom> &room,
                                        std::function<void()> then)
{
    LocalParticipant *me = room->localParticipant();
    if (!me) {
        // There is nobody to speak for, yet `then` still runs so that its caller goes on.
        if (then)
            then();
        return;
    }
    // The message updates m_remoteDeafened at clients already listening, while the metadata is
    // what buildTiles() reads for a participant whose message was missed. Neither outcome is
    // looked at, and `then` does not wait for the metadata.
    me->publishData(voiceStatusMessage(m_micOn, m_deafened), DataPublishOptions{.reliable = true},
                    this, [this, room, me, then](const MediaOutcome &) {
                        // The flags as they are now, not as they were when the message left.
                        me->setMetadata(voiceStatusMetadata(m_micOn, m_deafened), this,
                                        &ignoreOutcome);
                        if (then)
                            then();
                    });
}

// --- room events ----------------------------------------------------------------------

void VoiceSession::onTrackSubscribed(RemoteTrackPublication *publication)
{
    if (RemoteAudioTrack *track = publication->audioTrack()) {
        std::shared_ptr<PlaybackSink> sink = track->attach();
        if (sink) {
            // Held under the publication's sid until the track is unsubscribed or the room is
            // released.
            m_playbackSinks.insert(publication->sid(), sink);
            sink->start(this, &ignoreOutcome);
        }
    }
    if (publication->source() == TrackSource::ScreenShare)
        requestFullShareQuality(*publication);
    rebuildTiles();
}

void VoiceSession::onTrackUnsubscribed(RemoteTrackPublication *publication)
{
    if (publication->kind() == TrackKind::Audio)
        m_playbackSinks.remove(publication->sid());
    rebuildTiles();
}

void VoiceSession::onDataReceived(const QByteArray &payload, RemoteParticipant *sender)
{
    const std::optional<bool> deafened = deafenedFromVoiceStatus(payload);
    // Anything but a voice status, or a message without a participant behind it, is ignored.
    if (!sender || !deafened)
        return;
    if (*deafened)
        m_remoteDeafened.insert(sender->identity());
    else
        m_remoteDeafened.remove(sender->identity());
    rebuildTiles();
}

void VoiceSession::onDisconnected(DisconnectReason reason)
{
    // Reconnecting counts as live: losing the room again while getting back continues the same
    // schedule, since begin() leaves an open window alone.
    const bool live = m_state == State::Connected || m_state == State::Reconnecting;
    const bool connectionWent = reason == DisconnectReason::ConnectionLost ||
                                reason == DisconnectReason::ServerShutdown ||
                                reason == DisconnectReason::Unknown;
    if (live && connectionWent) {
        // The SDK has given up: fresh joins with new grants from here on.
        qCInfo(lcVoiceSession) << "the media connection went, reason" << int(reason);
        // Held once, on the way out of Connected; while Reconnecting, rebuildTiles() leaves the
        // tiles alone.
        if (m_state == State::Connected)
            holdTilesForReconnect();
        setState(State::Reconnecting);
        setQuality(Quality::NoSignal);
        releaseRoom();
        // The window opens before a pause is asked for, because scheduleNext() ignores calls
        // without one.
        m_rejoins.begin([this] { giveUpRejoining(); });
        rejoinLater();
        return;
    }
    qCInfo(lcVoiceSession) << "the media server ended the room, reason" << int(reason);
    m_share->dropCapture();
    m_share->setOn(false);
    setSession(std::nullopt);
    m_tiles->setTiles({});
    setSpeaking({});
    // While joining, state and target stay as they are for the attempt under way. A live session
    // ends as Dropped, with no attempt to get back.
    if (live) {
        m_rejoins.stop();
        setTarget(std::nullopt);
        setState(State::Dropped);
    }
}

// --- outputs --------------------------------------------------------------------------

void VoiceSession::setMicrophoneFlag(bool on)
{
    // A microphone opened without its options still obeys the mode the user chose.
    if (on)
        applyGate();
    if (std::exchange(m_micOn, on) != on) {
        Q_EMIT micOnChanged();
        // With the talk key held, being heard depends on the microphone too, so speaking changes
        // along with it.
        if (m_talkKeyHeld)
            Q_EMIT speakingChanged();
    }
}

void VoiceSession::setDeafenFlag(bool deafened)
{
    // Like the setters below, this stores first and signals only a real change, so a listener
    // reads the new value.
    if (std::exchange(m_deafened, deafened) != deafened)
        Q_EMIT deafenedChanged();
}

void VoiceSession::setSpeaking(const QStringList &speaking)
{
    if (std::exchange(m_speaking, speaking) != speaking)
        Q_EMIT speakingChanged();
}

void VoiceSession::setSession(std::optional<VoiceSessionInfo> session)
{
    if (std::exchange(m_session, session) != session)
        Q_EMIT sessionChanged();
}

void VoiceSession::setState(State state)
{
    // An equal state stops here, so repeated losses while Reconnecting are logged and signalled
    // once.
    if (std::exchange(m_state, state) == state)
        return;
    qCInfo(lcVoiceSession) << "state" << state;
    Q_EMIT stateChanged();
}

void VoiceSession::setTarget(std::optional<VoiceSessionInfo> target)
{
    if (std::exchange(m_target, target) != target)
        Q_EMIT targetRoomChanged();
}

void VoiceSession::setQuality(Quality quality)
{
    if (std::exchange(m_quality, quality) != quality)
        Q_EMIT qualityChanged();
}

void VoiceSession::setError(const QString &error)
{
    if (std::exchange(m_error, error) != error)
        Q_EMIT errorChanged();
}

} // namespace zarimok
