/*
 * Runs one room through asynchronous SDK requests. Connecting, disconnecting, publishing, sending
 * data and setting metadata each take a fresh async id, register a completion under it and only
 * then send the request; one that is refused at once reports the SDK's last error instead.
 * connectTo has to come first: onConnected stores the room handle, fills the participants, creates
 * the audio and lets room events through. m_roomHandle and m_micTrack are 0 when absent, and the
 * other calls choose their path by them. releaseRoom brings everything back to that empty state.
 */
#include "LiveKitRoom.h"

#include "FfiClient.h"
#include "LiveKitLogging.h"
#include "RemoteAudioStream.h"
#include "VoiceAudio.h"

namespace zarimok::livekit {

namespace {

// Upper limit in bits per second: 96000 / 8 gives at most 12000 bytes of encoded audio a second,
// before packet overhead.
constexpr uint64_t kVoiceBitrate = 96000;
constexpr uint64_t kConnectTimeoutMs = 10000;

// Protobuf strings are UTF-8, which is what fromStdString expects.
QString text(const std::string &s)
{
    return QString::fromStdString(s);
}

// The error of a completion, or of a request the SDK refused outright.
QString refused(FfiClient *client)
{
    // An empty text would tell a Done callback that all went well, so a failure without an SDK
    // message gets a fixed one.
    const QString why = client->lastSdkError();
    return why.isEmpty() ? QStringLiteral("LiveKit request refused") : why;
}

} // namespace

LiveKitRoom::LiveKitRoom(QObject *parent)
    : QObject(parent)
{
}

LiveKitRoom::~LiveKitRoom()
{
    releaseRoom();
}

void LiveKitRoom::connectTo(const QString &url, const QString &token, bool noiseSuppression, Done done)
{
    QString error;
    m_client = FfiClient::instance(&error);
    if (!m_client) {
        qCWarning(lcLiveKit) << error;
        done(error);
        return;
    }
    if (url.isEmpty() || token.isEmpty()) {
        done(QStringLiteral("LiveKit grant without address or token"));
        return;
    }
    m_participants = std::make_unique<RoomParticipants>(m_client);
    // The client outlives a connection, so connecting again on the same object would add a second
    // connection and handle each event twice; UniqueConnection prevents that.
    connect(m_client, &FfiClient::eventArrived, this, &LiveKitRoom::onEvent, Qt::UniqueConnection);

    const uint64_t asyncId = m_client->nextAsyncId();
    proto::FfiRequest request;
    auto *connectRequest = request.mutable_connect();
    connectRequest->set_url(url.toStdString());
    connectRequest->set_token(token.toStdString());
    connectRequest->set_request_async_id(asyncId);
    auto *options = connectRequest->mutable_options();
    options->set_auto_subscribe(true);
    options->set_adaptive_stream(true);
    options->set_dynacast(true);
    // Two peer connections: what every LiveKit server speaks.
    options->set_single_peer_connection(false);
    options->set_join_retries(1);
    options->set_connect_timeout_ms(kConnectTimeoutMs);

    // Registered before the request is sent, so a quick completion already finds its handler.
    m_client->expect(asyncId, this, [this, done, noiseSuppression](const proto::FfiEvent &event) {
        const auto &callback = event.connect();
        if (callback.has_result()) {
            onConnected(callback.result(), noiseSuppression);
            done(QString());
        } else {
            done(callback.has_error() ? text(callback.error()) : QString());
        }
    });
    if (!m_client->request(request))
        done(refused(m_client));
}

// Runs once the SDK has joined the room; relies on the m_participants that connectTo created.
void LiveKitRoom::onConnected(const proto::ConnectCallback::Result &result, bool noiseSuppression)
{
    // From here isConnected() is true and onEvent accepts events that carry this handle.
    m_roomHandle = result.room().handle().id();
    m_participants->setLocal(result.local_participant());
    // People who were in the room before us come with the connect result together with their
    // publications; later ones arrive as events.
    for (const auto &entry : result.participants()) {
        ParticipantState &participant = m_participants->addRemote(entry.participant());
        for (const auto &publication : entry.publications())
            m_participants->addPublication(participant, publication);
    }
    // Has to exist before events are let through: a subscribed audio track gets its playback
    // stream only when m_audio is set, so one handled earlier would stay silent.
    m_audio = std::make_unique<VoiceAudio>(m_client, noiseSuppression);
    // Until this, the SDK holds every room event back (and drops the room after 15 s).
    proto::FfiRequest ready;
    ready.mutable_ready_for_room_event()->set_room_handle(m_roomHandle);
    if (!m_client->request(ready))
        qCWarning(lcLiveKit) << "room events not enabled:" << m_client->lastSdkError();
    qCInfo(lcLiveKit) << "connected as" << m_participants->local().identity << "with"
                      << m_participants->remotes().size() << "others";
}

void LiveKitRoom::disconnectFrom(std::function<void()> done)
{
    // Nothing to tell the SDK without a room, so done runs before this call returns.
    if (!m_roomHandle) {
        releaseRoom();
        done();
        return;
    }
    const uint64_t asyncId = m_client->nextAsyncId();
    proto::FfiRequest request;
    request.mutable_disconnect()->set_room_handle(m_roomHandle);
    request.mutable_disconnect()->set_request_async_id(asyncId);
    // The answer is not examined: the room is released whatever the SDK reports.
    m_client->expect(asyncId, this, [this, done](const proto::FfiEvent &) {
        releaseRoom();
        done();
    });
    if (!m_client->request(request)) {
        releaseRoom();
        done();
    }
}

// Reached from disconnectFrom and from the destructor. Zeroing m_roomHandle also makes onEvent
// ignore events that arrive late. m_client stays set, since the client is shared and not owned
// here.
void LiveKitRoom::releaseRoom()
{
    m_audio.reset();
    if (m_participants)
        m_participants->clear();
    if (m_client) {
        m_client->dropHandle(m_micTrack);
        m_client->dropHandle(m_roomHandle);
    }
    m_micTrack = 0;
    m_micSid.clear();
    m_roomHandle = 0;
}

void LiveKitRoom::setMicrophoneEnabled(bool on, const QString &micId, Done done)
{
    if (!m_roomHandle || !m_audio) {
        done(QStringLiteral("not connected"));
        return;
    }
    // The first enable creates and publishes the track; later calls only change its mute flag.
    // With the calls true, false, true, the first publishes, the second sends mute = true and the
    // third mute = false. A first call with false succeeds without opening the microphone.
    if (m_micTrack == 0) {
        if (!on) {
            done(QString());
            return;
        }
        m_audio->openMicrophone(micId);
        publishMicrophone(std::move(done));
        return;
    }
    proto::FfiRequest request;
    request.mutable_local_track_mute()->set_track_handle(m_micTrack);
    request.mutable_local_track_mute()->set_mute(!on);
    if (!m_client->request(request)) {
        done(refused(m_client));
        return;
    }
    // The local copy follows only after the SDK has accepted the request, so a refusal leaves the
    // old state.
    if (PublicationState *publication = m_participants->local().publication(m_micSid))
        publication->muted = !on;
    done(QString());
}

// Expects openMicrophone to have run, because the track is built on the audio source's handle.
// Creating the track is answered directly in the response, while publishing it completes later
// through an event.
void LiveKitRoom::publishMicrophone(Done done)
{
    if (m_audio->sourceHandle() == 0) {
        done(QStringLiteral("no audio source"));
        return;
    }
    proto::FfiRequest create;
    create.mutable_create_audio_track()->set_name("microphone");
    create.mutable_create_audio_track()->set_source_handle(m_audio->sourceHandle());
    const auto created = m_client->request(create);
    if (!created || !created->has_create_audio_track()) {
        done(refused(m_client));
        return;
    }
    // Stored before publishing so that both failure paths below can drop it and set it back to 0;
    // the next enable then starts again from track creation.
    m_micTrack = created->create_audio_track().track().handle().id();

    const uint64_t asyncId = m_client->nextAsyncId();
    proto::FfiRequest publish;
    auto *p = publish.mutable_publish_track();
    p->set_local_participant_handle(m_participants->local().handle);
    p->set_track_handle(m_micTrack);
    p->set_request_async_id(asyncId);
    auto *options = p->mutable_options();
    options->mutable_audio_encoding()->set_max_bitrate(kVoiceBitrate);
    // DTX sends very little during silence, and RED repeats earlier audio in later packets to
    // cover losses.
    options->set_dtx(true);
    options->set_red(true);
    options->set_source(proto::SOURCE_MICROPHONE);
    m_client->expect(asyncId, this, [this, done](const proto::FfiEvent &event) {
        const auto &callback = event.publish_track();
        if (!callback.has_publication()) {
            m_client->dropHandle(m_micTrack);
            m_micTrack = 0;
            done(callback.has_error() ? text(callback.error()) : QStringLiteral("publish failed"));
            return;
        }
        // Later mute calls use this sid to find the publication added below.
        m_micSid = text(callback.publication().info().sid());
        m_participants->addPublication(m_participants->local(), callback.publication());
        done(QString());
    });
    if (!m_client->request(publish)) {
        m_client->dropHandle(m_micTrack);
        m_micTrack = 0;
        done(refused(m_client));
    }
}

void LiveKitRoom::publishData(const QByteArray &payload, Done done)
{
    if (!m_roomHandle) {
        done(QStringLiteral("not connected"));
        return;
    }
    const uint64_t asyncId = m_client->nextAsyncId();
    proto::FfiRequest request;
    auto *data = request.mutable_publish_data();
    data->set_local_participant_handle(m_participants->local().handle);
    // The SDK reads the bytes until it completes: the handler keeps them alive.
    auto bytes = std::make_shared<QByteArray>(payload);
    // The address crosses the interface as a plain integer, so nothing in the request itself holds
    // on to the buffer.
    data->set_data_ptr(reinterpret_cast<uint64_t>(bytes->constData()));
    data->set_data_len(uint64_t(bytes->size()));
    data->set_reliable(true);
    data->set_request_async_id(asyncId);
    m_client->expect(asyncId, this, [bytes, done](const proto::FfiEvent &event) {
        const auto &callback = event.publish_data();
        done(callback.has_error() ? text(callback.error()) : QString());
    });
    if (!m_client->request(request))
        done(refused(m_client));
}

void LiveKitRoom::setMetadata(const QString &metadata, Done done)
{
    if (!m_roomHandle) {
        done(QStringLiteral("not connected"));
        return;
    }
    const uint64_t asyncId = m_client->nextAsyncId();
    proto::FfiRequest request;
    auto *set = request.mutable_set_local_metadata();
    set->set_local_participant_handle(m_participants->local().handle);
    set->set_metadata(metadata.toStdString());
    set->set_request_async_id(asyncId);
    // The new text is captured and stored only on success; after an error the local participant
    // keeps its old metadata.
    m_client->expect(asyncId, this, [this, metadata, done](const proto::FfiEvent &event) {
        const auto &callback = event.set_local_metadata();
        if (!callback.has_error())
            m_participants->local().metadata = metadata;
        done(callback.has_error() ? text(callback.error()) : QString());
    });
    if (!m_client->request(request))
        done(refused(m_client));
}

void LiveKitRoom::switchMicrophone(const QString &deviceId)
{
    // Without a microphone track the id is ignored; the first setMicrophoneEnabled(true) brings
    // its own.
    if (m_audio && m_micTrack)
        m_audio->openMicrophone(deviceId);
}

void LiveKitRoom::switchSpeaker(const QString &deviceId)
{
    if (m_audio)
        m_audio->openSpeaker(deviceId);
}

void LiveKitRoom::setNoiseSuppression(bool on)
{
    // Has no effect before connecting; connectTo takes the starting value.
    if (m_audio)
        m_audio->setNoiseSuppression(on);
}

void LiveKitRoom::setVolume(const QString &identity, const QString &trackSid, float gain)
{
    ParticipantState *participant = m_participants ? m_participants->find(identity) : nullptr;
    PublicationState *publication = participant ? participant->publication(trackSid) : nullptr;
    // A stream exists only for a subscribed audio track. For anything else the gain is dropped and
    // not remembered, so it has to be set again after a new subscription.
    if (publication && publication->stream)
        publication->stream->setGain(gain);
}

void LiveKitRoom::onEvent(const proto::FfiEvent &event)
{
    // The client's events are not limited to this room, so the handle must match. The test against
    // 0 keeps a released room from matching an event without a handle.
    if (event.has_room_event() && m_roomHandle != 0 && event.room_event().room_handle() == m_roomHandle)
        onRoomEvent(event.room_event());
}

} // namespace zarimok::livekit
