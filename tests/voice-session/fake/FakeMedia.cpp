/*
 * Plays the media SDK for tests, with no network or devices behind it. An asynchronous call on the
 * room, its local participant or a local audio track writes a line to the room's log and, apart
 * from connect, hands its callback to FakeRoom::complete, which picks the outcome at once and
 * delivers it on a later event-loop turn. Room events take the other way: the test calls a
 * FakeRoom method, which changes the fake state and tells the registered handler directly, before
 * returning. Participants belong to the room and publications to their participant, so the
 * pointers handed out last only as long as those owners keep them.
 */
#include "FakeMedia.h"

#include <QTimer>
#include <algorithm>

namespace zarimok::test {

namespace {

// The zero timer makes sure a callback never runs inside the call that took it. Callback and
// outcome are held by the timer's function, so the caller's copies may be gone by then, and an
// empty callback is skipped.
void post(MediaCallback done, MediaOutcome outcome)
{
    QTimer::singleShot(0, [done = std::move(done), outcome] {
        if (done)
            done(outcome);
    });
}

QString onOff(bool on)
{
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

// liveSinks follows construction and destruction, while startedSinks only grows, so a test can
// tell sinks that exist from starts that were made. The sink keeps a plain pointer and must not
// outlive its track.
class FakeSink : public PlaybackSink
{
public:
    explicit FakeSink(FakeRemoteAudioTrack *track)
        : m_track(track)
    {
        ++m_track->liveSinks;
    }
    ~FakeSink() override { --m_track->liveSinks; }
    void start(QObject *context, MediaCallback done) override
    {
        done = boundTo(context, std::move(done));
        ++m_track->startedSinks;
        post(std::move(done), MediaOutcome::success());
    }

private:
    FakeRemoteAudioTrack *m_track;
};

// The count is held through a shared pointer because the destructor still has to lower it when the
// track is already gone. Reading gives zero samples for whatever position is asked.
class FakePlayedAudio : public PlayedAudio
{
public:
    explicit FakePlayedAudio(std::shared_ptr<int> live)
        : m_live(std::move(live))
    {
        ++*m_live;
    }
    ~FakePlayedAudio() override { --*m_live; }
    std::int64_t end() const override { return 0; }
    void read(std::int64_t, std::int16_t *out, std::size_t count) const override
    {
        std::fill(out, out + count, std::int16_t(0));
    }

private:
    std::shared_ptr<int> m_live;
};

// Each arg call fills the lowest placeholders still open, so the order of the calls must match the
// numbering. A 1280 by 720 limit starts the line with "size=1280x720", and switches read true or
// false.
QString describeShareOptions(const ScreenShareOptions &options)
{
    return QStringLiteral("size=%1x%2 bitrate=%3 fps=%4 simulcast=%5 hint=%6 audioBitrate=%7 "
                          "channels=%8 dtx=%9 red=%10")
        .arg(options.videoMaxSize.width())
        .arg(options.videoMaxSize.height())
        .arg(options.videoMaxBitrate)
        .arg(options.videoMaxFramerate)
        .arg(onOff(options.simulcast), options.contentHint)
        .arg(options.audioMaxBitrate)
        .arg(options.audioChannelCount)
        .arg(onOff(options.dtx), onOff(options.red));
}

} // namespace

// A missing capture reads "no options", which differs from a capture with an empty device id. The
// latter, with one channel, echo and noise on and gain off, reads "device=default channels=1
// echo=true noise=true gain=false". The gate is not part of the line.
QString describeCapture(const std::optional<CaptureOptions> &capture)
{
    if (!capture)
        return QStringLiteral("no options");
    return QStringLiteral("device=%1 channels=%2 echo=%3 noise=%4 gain=%5")
        .arg(capture->deviceId.isEmpty() ? QStringLiteral("default") : capture->deviceId)
        .arg(capture->channelCount)
        .arg(onOff(capture->processing.echoCancellation),
             onOff(capture->processing.noiseSuppression),
             onOff(capture->processing.autoGainControl));
}

FakeRemoteAudioTrack::~FakeRemoteAudioTrack() = default;

std::unique_ptr<PlaybackSink> FakeRemoteAudioTrack::attach()
{
    return std::make_unique<FakeSink>(this);
}

// Null stands for a refused copy, and liveClones stays as it was in that case.
std::unique_ptr<PlayedAudio> FakeRemoteAudioTrack::clonePlayed()
{
    if (refuseClones)
        return nullptr;
    return std::make_unique<FakePlayedAudio>(liveClones);
}

// The kind decides which of the two tracks exists. Every call builds a new one, so volume and sink
// counts start over and pointers to an earlier track of this publication end here.
void FakeRemotePublication::subscribe()
{
    if (m_kind == TrackKind::Audio)
        audio = std::make_unique<FakeRemoteAudioTrack>(m_sid);
    else
        video = std::make_unique<FakeVideoTrack>(m_sid);
}

void FakeRemotePublication::unsubscribe()
{
    audio.reset();
    video.reset();
}

// Goes by publications rather than tracks, so an unmuted microphone counts before anyone has
// subscribed to it.
bool FakeRemoteParticipant::isMicrophoneEnabled() const
{
    for (const auto &publication : publications) {
        if (publication->source() == TrackSource::Microphone && !publication->muted)
            return true;
    }
    return false;
}

bool FakeRemoteParticipant::isScreenShareEnabled() const
{
    for (const auto &publication : publications) {
        if (publication->source() == TrackSource::ScreenShare && !publication->muted)
            return true;
    }
    return false;
}

QList<TrackPublication *> FakeRemoteParticipant::trackPublications() const
{
    QList<TrackPublication *> list;
    for (const auto &publication : publications)
        list.append(publication.get());
    return list;
}

QList<RemoteTrackPublication *> FakeRemoteParticipant::remoteTrackPublications() const
{
    QList<RemoteTrackPublication *> list;
    for (const auto &publication : publications)
        list.append(publication.get());
    return list;
}

FakeRemotePublication *FakeRemoteParticipant::publication(const QString &sid) const
{
    for (const auto &publication : publications) {
        if (publication->sid() == sid)
            return publication.get();
    }
    return nullptr;
}

void FakeLocalAudioTrack::unmute(QObject *context, MediaCallback done)
{
    done = boundTo(context, std::move(done));
    m_room->log.append(QStringLiteral("unmute"));
    // The flag clears during the call, whatever outcome the callback reports later.
    muted = false;
    m_room->complete(QStringLiteral("unmute"), std::move(done));
}

void FakeLocalAudioTrack::applyConstraints(const ProcessingOptions &options, QObject *context,
                                           MediaCallback done)
{
    done = boundTo(context, std::move(done));
    // Only noise suppression reaches the log; a test cannot see the other processing options
    // there.
    m_room->log.append(QStringLiteral("applyConstraints noise=") + onOff(options.noiseSuppression));
    m_room->complete(QStringLiteral("applyConstraints"), std::move(done));
}

FakeLocalPublication::FakeLocalPublication(QString sid, TrackKind kind, TrackSource source,
                                           FakeRoom *room)
    : m_sid(std::move(sid))
    , m_kind(kind)
    , m_source(source)
{
    // Exactly one of the two tracks is made. Mute state lives in the audio track, so a video
    // publication always reports itself as not muted.
    if (kind == TrackKind::Audio)
        audio = std::make_unique<FakeLocalAudioTrack>(room);
    else
        video = std::make_unique<FakeVideoTrack>(m_sid);
}

bool FakeLocalParticipant::isMicrophoneEnabled() const
{
    const LocalTrackPublication *microphone = microphonePublication();
    return microphone && !microphone->isMuted();
}

// Only the picture counts: a publication with the share's sound alone does not make this true.
bool FakeLocalParticipant::isScreenShareEnabled() const
{
    for (const auto &publication : publications) {
        if (publication->source() == TrackSource::ScreenShare)
            return true;
    }
    return false;
}

QList<TrackPublication *> FakeLocalParticipant::trackPublications() const
{
    QList<TrackPublication *> list;
    for (const auto &publication : publications)
        list.append(publication.get());
    return list;
}

LocalTrackPublication *FakeLocalParticipant::microphonePublication() const
{
    for (const auto &publication : publications) {
        if (publication->source() == TrackSource::Microphone)
            return publication.get();
    }
    return nullptr;
}

void FakeLocalParticipant::setMicrophoneEnabled(bool enabled,
                                                const std::optional<CaptureOptions> &capture,
                                                QObject *context, MediaCallback done)
{
    done = boundTo(context, std::move(done));
    const QString call = QStringLiteral("setMicrophoneEnabled");
    m_room->log.append(call + QLatin1Char(' ') + onOff(enabled) +
                       (enabled ? QLatin1Char(' ') + describeCapture(capture) : QString()));
    // Looks at the next outcome without taking it, because complete removes it further down. That
    // way the state changed here agrees with the result the callback gets, and a queued failure
    // leaves the microphone untouched.
    const auto &queued = m_room->m_outcomes[call];
    const bool succeeds = queued.empty() || queued.front().ok;
    if (succeeds) {
        auto *microphone = static_cast<FakeLocalPublication *>(microphonePublication());
        // The publication is made on the first enable only. Turning off a microphone that was
        // never on succeeds without creating one.
        if (!microphone && enabled) {
            publications.push_back(std::make_unique<FakeLocalPublication>(
                QStringLiteral("TR_local_mic"), TrackKind::Audio, TrackSource::Microphone, m_room));
            microphone = publications.back().get();
        }
        // Disabling mutes the track and keeps the publication, so a later enable finds the same
        // track again.
        if (microphone)
            microphone->audio->muted = !enabled;
        // Without capture options the gate set earlier stays in force.
        if (microphone && capture)
            microphone->audio->gate = capture->gate;
    }
    m_room->complete(call, std::move(done));
}

void FakeLocalParticipant::setScreenShareEnabled(bool enabled, QObject *context, MediaCallback done)
{
    done = boundTo(context, std::move(done));
    const QString call = QStringLiteral("setScreenShareEnabled");
    m_room->log.append(call + QLatin1Char(' ') + onOff(enabled));
    const auto &queued = m_room->m_outcomes[call];
    // Only a successful switch-off changes anything. Switching on is just logged and completed;
    // shares come into being through the publish calls.
    if (!enabled && (queued.empty() || queued.front().ok)) {
        std::erase_if(publications, [](const auto &publication) {
            return publication->source() == TrackSource::ScreenShare ||
                   publication->source() == TrackSource::ScreenShareAudio;
        });
        shareProcessor.reset();
        // The member is emptied before the capture is stopped, so code that runs during stop finds
        // no share here. The local pointer keeps the capture alive until both calls are done, and
        // the consumer is detached first.
        if (const auto capture = std::exchange(shareCapture, nullptr)) {
            capture->setConsumer(nullptr);
            capture->stop();
        }
    }
    m_room->complete(call, std::move(done));
}

void FakeLocalParticipant::publishScreenShareVideo(std::shared_ptr<DisplayCapture> capture,
                                                   const ScreenShareOptions &options,
                                                   QObject *context, MediaCallback done)
{
    done = boundTo(context, std::move(done));
    const QString call = QStringLiteral("publishScreenShareVideo");
    m_room->log.append(call + QLatin1Char(' ') + describeShareOptions(options));
    // As with the SDK, the publication exists once the publish has completed.
    m_room->complete(call, [this, capture, done = std::move(done)](const MediaOutcome &outcome) {
        // The outcome was already chosen when the publish was called, but its effects wait until
        // here. Success keeps the capture for the later switch-off; failure stops it, since no
        // share will own it.
        if (outcome.ok) {
            shareCapture = capture;
            publications.push_back(std::make_unique<FakeLocalPublication>(
                QStringLiteral("TR_local_screen"), TrackKind::Video, TrackSource::ScreenShare,
                m_room));
        } else {
            capture->stop();
        }
        done(outcome);
    });
}

void FakeLocalParticipant::publishScreenShareAudio(const ScreenShareOptions &options,
                                                   std::shared_ptr<ShareAudioProcessor> processor,
                                                   QObject *context, MediaCallback done)
{
    done = boundTo(context, std::move(done));
    const QString call = QStringLiteral("publishScreenShareAudio");
    m_room->log.append(call + QLatin1Char(' ') + describeShareOptions(options) +
                       (processor ? QStringLiteral(" processed") : QStringLiteral(" as captured")));
    m_room->complete(call, [this, processor, done = std::move(done)](MediaOutcome outcome) {
        // The share is looked for on completion rather than at the call. If the picture is gone by
        // then, a queued success turns into a failure and no sound is published.
        if (outcome.ok && !shareCapture)
            outcome = MediaOutcome::failure(QStringLiteral("no share to add sound to"));
        if (outcome.ok) {
            shareProcessor = processor;
            publications.push_back(std::make_unique<FakeLocalPublication>(
                QStringLiteral("TR_local_screen_audio"), TrackKind::Audio,
                TrackSource::ScreenShareAudio, m_room));
        }
        done(outcome);
    });
}

void FakeLocalParticipant::publishData(const QByteArray &payload, const DataPublishOptions &options,
                                       QObject *context, MediaCallback done)
{
    done = boundTo(context, std::move(done));
    m_room->log.append(QStringLiteral("publishData ") + QString::fromUtf8(payload) +
                       (options.reliable ? QStringLiteral(" reliable") : QStringLiteral(" lossy")));
    m_room->complete(QStringLiteral("publishData"), std::move(done));
}

void FakeLocalParticipant::setMetadata(const QString &metadata, QObject *context,
                                       MediaCallback done)
{
    done = boundTo(context, std::move(done));
    m_room->log.append(QStringLiteral("setMetadata ") + metadata);
    // Stored at the call, so a test can read the new text before the callback has run and even
    // when a failure is queued.
    metadataText = metadata;
    m_room->complete(QStringLiteral("setMetadata"), std::move(done));
}

// Skips the log and the outcome queue and leaves shareCapture unset. The handler hears of the
// change once, after both publications are in place.
void FakeLocalParticipant::publishScreenShare(bool withAudio)
{
    publications.push_back(std::make_unique<FakeLocalPublication>(
        QStringLiteral("TR_local_screen"), TrackKind::Video, TrackSource::ScreenShare, m_room));
    if (withAudio)
        publications.push_back(std::make_unique<FakeLocalPublication>(
            QStringLiteral("TR_local_screen_audio"), TrackKind::Audio,
            TrackSource::ScreenShareAudio, m_room));
    m_room->localPublicationsChanged();
}

FakeRoom::~FakeRoom() = default;

// Outcomes are kept per call name, first in, first out. With one failure queued for "unmute", the
// first unmute fails and the second succeeds. The name must match the one passed to complete
// exactly, otherwise the queued outcome is not picked up.
MediaOutcome FakeRoom::takeOutcome(const QString &name)
{
    auto &queued = m_outcomes[name];
    if (queued.empty())
        return MediaOutcome::success();
    MediaOutcome outcome = queued.front();
    queued.pop_front();
    return outcome;
}

// The outcome is taken now and only its delivery is delayed, so one queued after a call applies to
// the next call of that name.
void FakeRoom::complete(const QString &name, MediaCallback done)
{
    post(std::move(done), takeOutcome(name));
}

void FakeRoom::queueOutcome(const QString &call, MediaOutcome outcome)
{
    m_outcomes[call].push_back(std::move(outcome));
}

void FakeRoom::connect(const QString &url, const QString &token, QObject *context,
                       MediaCallback done)
{
    done = boundTo(context, std::move(done));
    log.append(QStringLiteral("connect ") + url + QLatin1Char(' ') + token);
    // Has to be stored before releaseConnect runs, which does nothing without a pending callback.
    m_pendingConnect = std::move(done);
    // A held connect leaves the outcome queue alone; its result is the one the test passes to
    // releaseConnect.
    if (!holdConnect)
        releaseConnect(takeOutcome(QStringLiteral("connect")));
}

void FakeRoom::releaseConnect(MediaOutcome outcome)
{
    // Covers a release that comes after a disconnect has already failed the connect, so the
    // callback is not answered twice.
    if (!m_pendingConnect)
        return;
    // The local participant and those already present are in place before the callback is posted,
    // so it can read them. No participantsChanged is raised for them.
    if (outcome.ok) {
        m_connected = true;
        m_local = std::make_unique<FakeLocalParticipant>(this, localIdentity, localName);
        for (const auto &[identity, name] : std::as_const(presentOnConnect))
            m_remotes.push_back(std::make_unique<FakeRemoteParticipant>(identity, name));
    }
    // The exchange empties the member, so connectPending is false from here on although the
    // callback has yet to run.
    post(std::exchange(m_pendingConnect, {}), outcome);
}

void FakeRoom::disconnect(QObject *context, MediaCallback done)
{
    done = boundTo(context, std::move(done));
    log.append(QStringLiteral("disconnect"));
    m_connected = false;
    // A connect still waiting is answered with a failure, posted ahead of the disconnect's own
    // completion. It takes nothing from the outcome queue.
    if (m_pendingConnect)
        post(std::exchange(m_pendingConnect, {}),
             MediaOutcome::failure(QStringLiteral("disconnected")));
    complete(QStringLiteral("disconnect"), std::move(done));
}

void FakeRoom::startAudio(QObject *context, MediaCallback done)
{
    done = boundTo(context, std::move(done));
    log.append(QStringLiteral("startAudio"));
    complete(QStringLiteral("startAudio"), std::move(done));
}

void FakeRoom::switchActiveDevice(MediaDeviceKind kind, const QString &deviceId, QObject *context,
                                  MediaCallback done)
{
    done = boundTo(context, std::move(done));
    log.append(QStringLiteral("switchActiveDevice ") +
               (kind == MediaDeviceKind::AudioInput ? QStringLiteral("audioinput")
                                                    : QStringLiteral("audiooutput")) +
               QLatin1Char(' ') + (deviceId.isEmpty() ? QStringLiteral("default") : deviceId));
    complete(QStringLiteral("switchActiveDevice"), std::move(done));
}

QList<RemoteParticipant *> FakeRoom::remoteParticipants() const
{
    QList<RemoteParticipant *> list;
    for (const auto &remote : m_remotes)
        list.append(remote.get());
    return list;
}

FakeRemoteParticipant *FakeRoom::remote(const QString &identity) const
{
    for (const auto &remote : m_remotes) {
        if (remote->identity() == identity)
            return remote.get();
    }
    return nullptr;
}

// The newcomer is listed before the handler is told. The room owns the returned participant, and
// the pointer holds until that participant is removed, however many others join.
FakeRemoteParticipant *FakeRoom::addRemote(const QString &identity, const QString &name)
{
    m_remotes.push_back(std::make_unique<FakeRemoteParticipant>(identity, name));
    if (m_handler)
        m_handler->participantsChanged();
    return m_remotes.back().get();
}

void FakeRoom::removeRemote(const QString &identity)
{
    auto it = std::find_if(m_remotes.begin(), m_remotes.end(),
                           [&](const auto &remote) { return remote->identity() == identity; });
    // An unknown identity is ignored and raises no event.
    if (it == m_remotes.end())
        return;
    // The SDK unsubscribes a leaver's tracks before it reports the leave.
    for (const auto &publication : (*it)->publications) {
        if (publication->hasTrack()) {
            if (m_handler)
                m_handler->trackUnsubscribed(publication.get(), it->get());
            publication->unsubscribe();
        }
    }
    // Holding the leaver here keeps the object alive until the method returns. During
    // participantsChanged it is off the list, yet pointers the handler still has to it remain
    // valid.
    std::unique_ptr<FakeRemoteParticipant> leaver = std::move(*it);
    m_remotes.erase(it);
    if (m_handler)
        m_handler->participantsChanged();
}

// Adds the publication without a track and without an event; subscribe supplies both. The identity
// must belong to someone in the room, as it must for the other calls below that look up a
// participant to change.
FakeRemotePublication *FakeRoom::publishRemote(const QString &identity, const QString &sid,
                                               TrackKind kind, TrackSource source)
{
    FakeRemoteParticipant *participant = remote(identity);
    participant->publications.push_back(std::make_unique<FakeRemotePublication>(sid, kind, source));
    return participant->publications.back().get();
}

void FakeRoom::subscribe(const QString &identity, const QString &sid)
{
    FakeRemoteParticipant *participant = remote(identity);
    FakeRemotePublication *publication = participant->publication(sid);
    publication->subscribe();
    if (m_handler)
        m_handler->trackSubscribed(publication, participant);
}

// The handler gets trackUnsubscribed while the track still exists and can let go of it. Only then
// is the track destroyed, and participantsChanged follows so that the new state can be read.
void FakeRoom::unsubscribe(const QString &identity, const QString &sid)
{
    FakeRemoteParticipant *participant = remote(identity);
    FakeRemotePublication *publication = participant->publication(sid);
    if (m_handler)
        m_handler->trackUnsubscribed(publication, participant);
    publication->unsubscribe();
    if (m_handler)
        m_handler->participantsChanged();
}

void FakeRoom::setRemoteMuted(const QString &identity, const QString &sid, bool muted)
{
    remote(identity)->publication(sid)->muted = muted;
    if (m_handler)
        m_handler->participantsChanged();
}

void FakeRoom::setRemoteMetadata(const QString &identity, const QString &metadata)
{
    remote(identity)->metadataText = metadata;
    if (m_handler)
        m_handler->participantsChanged();
}

void FakeRoom::receiveData(const QByteArray &payload, const QString &senderIdentity)
{
    // A sender who is not in the room reaches the handler as a null participant.
    if (m_handler)
        m_handler->dataReceived(payload, remote(senderIdentity));
}

void FakeRoom::changeSpeakers(const QStringList &identities)
{
    if (m_handler)
        m_handler->activeSpeakersChanged(identities);
}

void FakeRoom::dropFromServer(DisconnectReason reason)
{
    m_connected = false;
    if (!m_handler)
        return;
    m_handler->connectionStateChanged(MediaConnectionState::Disconnected);
    // Checked again because the handler may have detached itself while handling the state change.
    if (m_handler)
        m_handler->disconnected(reason);
}

// Each removal raises its own events, so two participants without tracks give Reconnecting and
// then two participantsChanged. The connected flag is left as it is, since the room has not ended.
void FakeRoom::loseConnection()
{
    if (m_handler)
        m_handler->connectionStateChanged(MediaConnectionState::Reconnecting);
    // A full restart forgets everyone else; they come back with the new join.
    while (!m_remotes.empty())
        removeRemote(m_remotes.front()->identity());
}

// Reports the state only. Participants dropped by loseConnection have to be added again by the
// test.
void FakeRoom::regainConnection()
{
    if (m_handler)
        m_handler->connectionStateChanged(MediaConnectionState::Connected);
}

void FakeRoom::changeQuality(const QString &identity, ConnectionQuality quality)
{
    if (m_handler)
        m_handler->connectionQualityChanged(identity, quality);
}

void FakeRoom::localPublicationsChanged()
{
    if (m_handler)
        m_handler->participantsChanged();
}

std::shared_ptr<MediaRoom> FakeRoomFactory::createRoom(const RoomOptions &options, QString *error)
{
    // A failed creation records no room, so last still returns the one made before it, if there
    // was one.
    if (createError) {
        if (error)
            *error = *createError;
        return nullptr;
    }
    auto room = std::make_shared<FakeRoom>(options);
    // Runs before the caller has the room, which makes it the place to hold the connect, queue
    // outcomes or list who is present.
    if (prepare)
        prepare(*room);
    // The factory shares ownership, so a test can still read a room's log after the session has
    // let go of it.
    rooms.push_back(room);
    return room;
}

} // namespace zarimok::test
