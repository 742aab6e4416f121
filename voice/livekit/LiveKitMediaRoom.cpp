/*
 * Runs a voice room by turning each operation into an SDK request with its own async id and
 * reporting the completion through the caller's callback. connect() comes first: its completion
 * builds the participants and the sound, which the microphone, data and metadata operations need
 * and refuse to work without. Callbacks wait in m_pending, and whoever takes one out of that map
 * is the one to finish it; leaving the room empties the map, so a completion that arrives later
 * finds nothing to do. Room events take a separate path, from the client's signal through
 * onEvent().
 */
#include "LiveKitMediaRoom.h"

#include "AudioDeviceChoice.h"
#include "ConnectFailure.h"
#include "FfiClient.h"
#include "LiveKitLogging.h"
#include "VoiceAudio.h"
#include "VoiceGate.h"

namespace zarimok::livekit {

namespace {

// One attempt, and the SDK waits about 3 s for its peer connection beyond this: a server
// that cannot be reached costs the user about 10 s, not several rounds of it.
constexpr uint64_t kConnectTimeoutMs = 7000;

QString text(const std::string &s)
{
    return QString::fromStdString(s);
}

// A null pointer means success. An error that is present but empty still counts as a failure,
// which is why callers test has_error() and not the text.
MediaOutcome outcomeOf(const std::string *error)
{
    return error ? MediaOutcome::failure(text(*error)) : MediaOutcome::success();
}

} // namespace

std::shared_ptr<MediaRoom> LiveKitMediaRoomFactory::createRoom(const RoomOptions &options,
                                                               QString *error)
{
    QString why;
    FfiClient *client = FfiClient::instance(&why);
    if (!client) {
        // The user gets one plain line; the reason is for the log.
        qCWarning(lcLiveKit) << why;
        if (error)
            *error = QStringLiteral("Ses bileşeni yüklenemedi");
        return nullptr;
    }
    // The room keeps a plain pointer to the client and does not own it, so the client must outlive
    // the room.
    return std::make_shared<LiveKitMediaRoom>(client, options);
}

LiveKitMediaRoom::LiveKitMediaRoom(FfiClient *client, const RoomOptions &options)
    : m_client(client)
    , m_options(options)
    , m_micId(options.audioCaptureDefaults.deviceId)
{
    // This signal brings events that are not answers to a request; onEvent() picks out those of
    // this room. Completions come through expect() in call() instead.
    QObject::connect(m_client, &FfiClient::eventArrived, this, &LiveKitMediaRoom::onEvent);
}

LiveKitMediaRoom::~LiveKitMediaRoom()
{
    if (m_roomHandle) {
        // Nobody waits for this one; the SDK closes the connection when we let go.
        proto::FfiRequest request;
        // No expect() is registered for this id, since the object that would handle the completion
        // is going away.
        request.mutable_disconnect()->set_room_handle(m_roomHandle);
        request.mutable_disconnect()->set_request_async_id(m_client->nextAsyncId());
        m_client->request(request);
    }
    release();
    failPending();
}

// The pointers belong to m_remotes: they hold until that participant leaves or is replaced, or the
// room is released. Do not keep them across events.
QList<RemoteParticipant *> LiveKitMediaRoom::remoteParticipants() const
{
    QList<RemoteParticipant *> list;
    for (const auto &p : m_remotes)
        list << p.get();
    return list;
}

// The callback is stored and the completion expected before the request goes out, so an answer
// cannot arrive unannounced. The handler passed in is expected to move its callback out of
// m_pending, erase the entry and then run the callback.
void LiveKitMediaRoom::call(proto::FfiRequest &request, uint64_t asyncId, MediaCallback done,
                            Handler onEvent)
{
    m_pending.emplace(asyncId, std::move(done));
    m_client->expect(asyncId, this, [this, asyncId, onEvent](const proto::FfiEvent &event) {
        // No entry means failPending() has already failed this operation, so the late completion
        // must neither touch the room nor report again.
        auto it = m_pending.find(asyncId);
        if (it == m_pending.end())
            return;
        onEvent(event);
        // The handler may have failed it already (and the room may be gone after done).
        it = m_pending.find(asyncId);
        if (it != m_pending.end())
            m_pending.erase(it);
    });
    // A refused request gets no completion, so its callback is taken back out here and failed with
    // the SDK's words. Callers can tell a refusal by the missing entry, as publishMicrophone()
    // does.
    if (!m_client->request(request)) {
        auto it = m_pending.find(asyncId);
        MediaCallback callback = std::move(it->second);
        m_pending.erase(it);
        deliverLater(std::move(callback), MediaOutcome::failure(m_client->lastSdkError()));
    }
}

void LiveKitMediaRoom::connect(const QString &url, const QString &token, QObject *context,
                               MediaCallback done)
{
    done = boundTo(context, std::move(done));
    // Without an address or a token there is nothing to ask the SDK. This failure skips the
    // translation below and carries an empty message.
    if (url.isEmpty() || token.isEmpty()) {
        deliverLater(std::move(done), MediaOutcome::failure(QString()));
        return;
    }
    const uint64_t asyncId = m_client->nextAsyncId();
    proto::FfiRequest request;
    auto *c = request.mutable_connect();
    c->set_url(url.toStdString());
    c->set_token(token.toStdString());
    c->set_request_async_id(asyncId);
    auto *options = c->mutable_options();
    options->set_auto_subscribe(true);
    options->set_adaptive_stream(m_options.adaptiveStream);
    options->set_dynacast(m_options.dynacast);
    // Two peer connections: what every LiveKit server speaks.
    options->set_single_peer_connection(false);
    options->set_join_retries(0);
    options->set_connect_timeout_ms(kConnectTimeoutMs);
    // The user gets a Turkish line; the SDK's words are for the log.
    MediaCallback toUser = [done = std::move(done)](const MediaOutcome &outcome) {
        // Success passes through untouched; a failure is logged in its raw form and then reworded
        // by connectFailureText().
        if (outcome.ok) {
            done(outcome);
            return;
        }
        qCWarning(lcLiveKit) << "connect failed:" << outcome.message;
        done(MediaOutcome::failure(connectFailureText(outcome.message)));
    };
    call(request, asyncId, std::move(toUser), [this, asyncId](const proto::FfiEvent &event) {
        const auto &callback = event.connect();
        // The entry is sure to exist, as call() has just looked it up. It is erased before the
        // callback runs, so code called from there cannot have it failed a second time.
        MediaCallback finish = std::move(m_pending[asyncId]);
        m_pending.erase(asyncId);
        if (callback.has_result()) {
            // The room is filled in before the callback runs, so the caller can use the
            // participants and the sound from inside it.
            onConnected(callback.result());
            finish(MediaOutcome::success());
        } else {
            finish(
                MediaOutcome::failure(callback.has_error() ? text(callback.error()) : QString()));
        }
    });
}

// Takes over the handles in the connect result and builds the room's state. The ready request goes
// last: the first events may need everything set up above it.
void LiveKitMediaRoom::onConnected(const proto::ConnectCallback::Result &result)
{
    // onEvent() compares events with this handle and ignores them while it is zero.
    m_roomHandle = result.room().handle().id();
    m_local = std::make_unique<LiveKitLocalParticipant>(this, result.local_participant());
    for (const auto &entry : result.participants()) {
        auto participant =
            std::make_unique<LiveKitRemoteParticipant>(m_client, entry.participant());
        for (const auto &publication : entry.publications())
            participant->addPublication(publication);
        m_remotes.push_back(std::move(participant));
    }
    // This must exist before events flow, because a subscribed track is handed this mix to play
    // through.
    m_audio = std::make_unique<VoiceAudio>(
        m_client, m_options.audioCaptureDefaults.processing.noiseSuppression);
    // Until this, the SDK holds every room event back (and drops the room after 15 s).
    proto::FfiRequest ready;
    ready.mutable_ready_for_room_event()->set_room_handle(m_roomHandle);
    if (!m_client->request(ready))
        qCWarning(lcLiveKit) << "room events not enabled:" << m_client->lastSdkError();
    qCInfo(lcLiveKit) << "connected with" << m_remotes.size() << "others";
}

void LiveKitMediaRoom::disconnect(QObject *context, MediaCallback done)
{
    done = boundTo(context, std::move(done));
    // Either never connected or already released. A connect still waiting has its callback failed
    // here, while the disconnect itself counts as a success.
    if (!m_roomHandle) {
        release();
        failPending();
        deliverLater(std::move(done), MediaOutcome::success());
        return;
    }
    const uint64_t asyncId = m_client->nextAsyncId();
    proto::FfiRequest request;
    request.mutable_disconnect()->set_room_handle(m_roomHandle);
    request.mutable_disconnect()->set_request_async_id(asyncId);
    // No event follows a disconnect we asked for.
    m_handler = nullptr;
    call(request, asyncId, done, [this, asyncId](const proto::FfiEvent &) {
        // Taken out before failPending() runs; otherwise the disconnect would be failed along with
        // the operations it cuts short, instead of reporting success.
        MediaCallback finish = std::move(m_pending[asyncId]);
        m_pending.erase(asyncId);
        release();
        failPending();
        finish(MediaOutcome::success());
    });
}

// Participants go before the sound, since their tracks were given a plain pointer to it, and the
// room handle goes last. The zero left behind marks the room as not connected, for onEvent(),
// disconnect() and the destructor alike.
void LiveKitMediaRoom::release()
{
    m_remotes.clear();
    m_local.reset();
    m_audio.reset();
    m_client->dropHandle(m_roomHandle);
    m_roomHandle = 0;
}

void LiveKitMediaRoom::failPending()
{
    // The publish handler will not run once its entry is gone, so the flag is cleared here; left
    // set, it would block the microphone after a new connect.
    m_micPublishing = false;
    // The map is emptied before any callback is handed on, so an operation started from a callback
    // goes into a fresh map and does not disturb this loop.
    auto pending = std::move(m_pending);
    m_pending.clear();
    for (auto &[id, done] : pending)
        deliverLater(std::move(done), MediaOutcome::failure(QStringLiteral("left the room")));
}

void LiveKitMediaRoom::startAudio(QObject *context, MediaCallback done)
{
    done = boundTo(context, std::move(done));
    if (!m_audio) {
        deliverLater(std::move(done), MediaOutcome::failure(QStringLiteral("not connected")));
        return;
    }
    // Uses the speaker last chosen through switchActiveDevice(), even if that was before the room
    // was connected.
    m_audio->openSpeaker(m_speakerId);
    deliverLater(std::move(done), MediaOutcome::success());
}

// The choice is remembered whether or not there is a room, and used when the sound starts or the
// microphone is published. Any kind other than AudioInput is taken as the speaker. The outcome is
// a success even when no device was opened.
void LiveKitMediaRoom::switchActiveDevice(MediaDeviceKind kind, const QString &deviceId,
                                          QObject *context, MediaCallback done)
{
    done = boundTo(context, std::move(done));
    if (kind == MediaDeviceKind::AudioInput) {
        m_micId = deviceId;
        // Without a published microphone nothing is captured, so the new id only waits for the
        // next publish.
        if (m_audio && m_local && m_local->microphonePublication())
            m_audio->openMicrophone(deviceId);
    } else {
        m_speakerId = deviceId;
        if (m_audio)
            m_audio->openSpeaker(deviceId);
    }
    deliverLater(std::move(done), MediaOutcome::success());
}

// The first enable publishes a track; after that, turning the microphone off and on only mutes and
// unmutes it. Disabling one that was never published succeeds without doing anything.
void LiveKitMediaRoom::setMicrophoneEnabled(bool enabled,
                                            const std::optional<CaptureOptions> &capture,
                                            MediaCallback done)
{
    if (!m_local || !m_audio) {
        deliverLater(std::move(done), MediaOutcome::failure(QStringLiteral("not connected")));
        return;
    }
    if (LiveKitLocalPublication *publication = m_local->microphonePublication()) {
        // The capture options are not looked at on this path. Enabled false becomes
        // setMuted(true), and the handler is told of a change even if the SDK refused it.
        const bool ok = publication->audioTrack()->setMuted(!enabled);
        if (m_handler)
            m_handler->participantsChanged();
        deliverLater(std::move(done), ok ? MediaOutcome::success()
                                         : MediaOutcome::failure(m_client->lastSdkError()));
        return;
    }
    if (!enabled) {
        deliverLater(std::move(done), MediaOutcome::success());
        return;
    }
    publishMicrophone(
        capture.value_or(CaptureOptions{m_micId, 1, m_options.audioCaptureDefaults.processing}),
        std::move(done));
}

void LiveKitMediaRoom::publishMicrophone(const CaptureOptions &capture, MediaCallback done)
{
    // Until the publish completes, microphonePublication() is still null, so a second enable would
    // get this far and publish a second track.
    if (m_micPublishing) {
        deliverLater(std::move(done),
                     MediaOutcome::failure(QStringLiteral("microphone is being published")));
        return;
    }
    // Checked before the SDK creates a track, so that failing here leaves nothing to clean up.
    if (chooseInput(capture.deviceId).isNull()) {
        deliverLater(std::move(done), MediaOutcome::failure(QStringLiteral("no microphone")));
        return;
    }
    proto::FfiRequest create;
    create.mutable_create_audio_track()->set_name("microphone");
    create.mutable_create_audio_track()->set_source_handle(m_audio->sourceHandle());
    // Without a source handle the request is not sent at all, and the empty answer takes the same
    // failure path as a refusal.
    const auto created = m_audio->sourceHandle() ? m_client->request(create) : std::nullopt;
    if (!created || !created->has_create_audio_track()) {
        deliverLater(std::move(done), MediaOutcome::failure(m_client->lastSdkError()));
        return;
    }
    auto track = std::make_unique<LiveKitLocalAudioTrack>(
        m_client, m_audio.get(), created->create_audio_track().track().handle().id());
    // Noise suppression and the gate are set first, so they are in place when the microphone
    // opens.
    m_audio->setNoiseSuppression(capture.processing.noiseSuppression);
    m_audio->gate().configure(capture.gate);
    m_audio->openMicrophone(capture.deviceId);

    const uint64_t asyncId = m_client->nextAsyncId();
    proto::FfiRequest publish;
    auto *p = publish.mutable_publish_track();
    p->set_local_participant_handle(m_local->handle());
    p->set_track_handle(track->handle());
    p->set_request_async_id(asyncId);
    auto *options = p->mutable_options();
    options->mutable_audio_encoding()->set_max_bitrate(
        uint64_t(m_options.publishDefaults.maxBitrate));
    options->set_dtx(m_options.publishDefaults.dtx);
    options->set_red(m_options.publishDefaults.red);
    options->set_source(proto::SOURCE_MICROPHONE);
    m_micPublishing = true;
    // The handler is kept in a std::function, which must be copyable, so it cannot hold a
    // unique_ptr. The handler keeps the track alive while the publish is under way; on success the
    // publication shares it, and on failure it goes with the last reference.
    auto shared = std::shared_ptr<LiveKitLocalAudioTrack>(std::move(track));
    call(publish, asyncId, std::move(done), [this, asyncId, shared](const proto::FfiEvent &event) {
        const auto &callback = event.publish_track();
        MediaCallback finish = std::move(m_pending[asyncId]);
        m_pending.erase(asyncId);
        // Cleared before the callback runs, so a caller told of a failure may try again at once.
        m_micPublishing = false;
        if (!callback.has_publication()) {
            finish(
                MediaOutcome::failure(callback.has_error() ? text(callback.error()) : QString()));
            return;
        }
        // The track handle does everything; the publication's own is not needed.
        m_client->dropHandle(callback.publication().handle().id());
        shared->setSid(text(callback.publication().info().sid()));
        // From here on setMicrophoneEnabled() finds a publication and mutes it instead of
        // publishing again.
        m_local->setMicrophone(std::make_unique<LiveKitLocalPublication>(shared));
        finish(MediaOutcome::success());
    });
    // call() has already removed the entry and failed the callback; the handler that normally
    // clears the flag will not run.
    if (!m_pending.contains(asyncId)) // refused outright
        m_micPublishing = false;
}

void LiveKitMediaRoom::publishData(const QByteArray &payload, bool reliable, MediaCallback done)
{
    if (!m_local) {
        deliverLater(std::move(done), MediaOutcome::failure(QStringLiteral("not connected")));
        return;
    }
    const uint64_t asyncId = m_client->nextAsyncId();
    proto::FfiRequest request;
    auto *data = request.mutable_publish_data();
    // The SDK may read the bytes until it completes: the handler keeps them alive.
    auto bytes = std::make_shared<QByteArray>(payload);
    data->set_local_participant_handle(m_local->handle());
    // The SDK is given the address and length of the array, not a copy of its bytes.
    data->set_data_ptr(reinterpret_cast<uint64_t>(bytes->constData()));
    data->set_data_len(uint64_t(bytes->size()));
    data->set_reliable(reliable);
    data->set_request_async_id(asyncId);
    call(request, asyncId, done, [this, asyncId, bytes](const proto::FfiEvent &event) {
        MediaCallback finish = std::move(m_pending[asyncId]);
        m_pending.erase(asyncId);
        const auto &callback = event.publish_data();
        finish(outcomeOf(callback.has_error() ? &callback.error() : nullptr));
    });
}

void LiveKitMediaRoom::setMetadata(const QString &metadata, MediaCallback done)
{
    if (!m_local) {
        deliverLater(std::move(done), MediaOutcome::failure(QStringLiteral("not connected")));
        return;
    }
    const uint64_t asyncId = m_client->nextAsyncId();
    proto::FfiRequest request;
    auto *set = request.mutable_set_local_metadata();
    set->set_local_participant_handle(m_local->handle());
    set->set_metadata(metadata.toStdString());
    set->set_request_async_id(asyncId);
    call(request, asyncId, done, [this, asyncId, metadata](const proto::FfiEvent &event) {
        MediaCallback finish = std::move(m_pending[asyncId]);
        m_pending.erase(asyncId);
        const auto &callback = event.set_local_metadata();
        // Stored on completion and not when sending, so a change the SDK turns down leaves the
        // known metadata as it was.
        if (!callback.has_error() && m_local)
            m_local->storeMetadata(metadata);
        finish(outcomeOf(callback.has_error() ? &callback.error() : nullptr));
    });
}

void LiveKitMediaRoom::onEvent(const proto::FfiEvent &event)
{
    // The test for zero matters: before connecting m_roomHandle is 0, and an event whose handle is
    // unset also reads as 0, so comparing alone would let it through.
    if (event.has_room_event() && m_roomHandle != 0 &&
        event.room_event().room_handle() == m_roomHandle)
        onRoomEvent(event.room_event());
}

} // namespace zarimok::livekit
