/*
 * Keeps the room's participants and their publications as objects on top of SDK handles, which the
 * destructors give back through FfiClient. A remote participant owns its publications, and a
 * remote publication owns an audio or video track between subscribe() and unsubscribe(). The local
 * participant holds the microphone publication and the screen share; it passes microphone, data
 * and metadata requests to the room and share requests to LiveKitScreenShare. Owned objects are
 * destroyed before the handle they depend on, so the order in the destructors matters. Lists and
 * lookups return borrowed pointers that last only as long as the owner keeps the object.
 */
#include "LiveKitParticipants.h"

#include "FfiClient.h"
#include "LiveKitLogging.h"
#include "LiveKitMediaRoom.h"
#include "LiveKitScreenShare.h"

namespace zarimok::livekit {

namespace {

QString text(const std::string &s)
{
    return QString::fromStdString(s);
}

} // namespace

TrackSource trackSourceOf(proto::TrackSource source)
{
    switch (source) {
    case proto::SOURCE_CAMERA:
        return TrackSource::Camera;
    case proto::SOURCE_MICROPHONE:
        return TrackSource::Microphone;
    case proto::SOURCE_SCREENSHARE:
        return TrackSource::ScreenShare;
    case proto::SOURCE_SCREENSHARE_AUDIO:
        return TrackSource::ScreenShareAudio;
    // Sources without a case here become Unknown, so hasUnmuted() does not count them as a
    // microphone or a screen share.
    default:
        return TrackSource::Unknown;
    }
}

// A new publication starts without a track: m_trackHandle stays 0 until subscribe(). Any kind
// other than KIND_VIDEO is treated as audio, which later decides the track class that subscribe()
// creates.
LiveKitRemotePublication::LiveKitRemotePublication(FfiClient *client,
                                                   const proto::OwnedTrackPublication &owned)
    : m_client(client)
    , m_handle(owned.handle().id())
    , m_sid(text(owned.info().sid()))
    , m_kind(owned.info().kind() == proto::KIND_VIDEO ? TrackKind::Video : TrackKind::Audio)
    , m_source(trackSourceOf(owned.info().source()))
    , m_muted(owned.info().muted())
{
}

LiveKitRemotePublication::~LiveKitRemotePublication()
{
    // The video track was given m_handle to switch the publication on and off, so it has to go
    // before that handle is dropped.
    unsubscribe();
    m_client->dropHandle(m_handle);
}

void LiveKitRemotePublication::subscribe(uint64_t trackHandle, VoiceAudio *audio)
{
    // A second subscription replaces the first. Pointers obtained earlier from videoTrack() or
    // audioTrack() are invalid after this line.
    unsubscribe();
    m_trackHandle = trackHandle;
    // The track owns the handle from here on.
    if (m_kind == TrackKind::Audio)
        m_audioTrack =
            std::make_unique<LiveKitRemoteAudioTrack>(m_client, audio, trackHandle, m_sid);
    else
        m_videoTrack =
            std::make_unique<LiveKitRemoteVideoTrack>(m_client, trackHandle, m_handle, m_sid);
}

void LiveKitRemotePublication::unsubscribe()
{
    if (m_audioTrack)
        m_audioTrack.reset();
    else if (m_videoTrack)
        m_videoTrack.reset();
    else
        m_client->dropHandle(m_trackHandle);
    // Zero is the "no track" value that hasTrack() tests.
    m_trackHandle = 0;
}

// Asks for one of the quality levels of this publication. The request needs only the publication
// handle, so it does not depend on a track being subscribed. A refusal is logged and not reported
// to the caller.
void LiveKitRemotePublication::setVideoQuality(VideoQuality quality)
{
    proto::FfiRequest request;
    auto *set = request.mutable_set_remote_track_publication_quality();
    set->set_track_publication_handle(m_handle);
    switch (quality) {
    case VideoQuality::Low:
        set->set_quality(proto::VIDEO_QUALITY_LOW);
        break;
    case VideoQuality::Medium:
        set->set_quality(proto::VIDEO_QUALITY_MEDIUM);
        break;
    case VideoQuality::High:
        set->set_quality(proto::VIDEO_QUALITY_HIGH);
        break;
    }
    if (!m_client->request(request))
        qCInfo(lcLiveKit) << "video quality of" << m_sid << "not set:" << m_client->lastSdkError();
}

void LiveKitRemotePublication::setVideoDimensions(QSize size)
{
    // QSize counts as empty when either side is zero or negative. Without this check a default
    // QSize of -1 x -1 would be cast to 4294967295 x 4294967295 below.
    if (size.isEmpty())
        return;
    proto::FfiRequest request;
    auto *update = request.mutable_update_remote_track_publication_dimension();
    update->set_track_publication_handle(m_handle);
    update->set_width(uint32_t(size.width()));
    update->set_height(uint32_t(size.height()));
    if (!m_client->request(request))
        qCInfo(lcLiveKit) << "video size of" << m_sid << "not set:" << m_client->lastSdkError();
}

LiveKitRemoteParticipant::LiveKitRemoteParticipant(FfiClient *client,
                                                   const proto::OwnedParticipant &owned)
    : m_client(client)
    , m_handle(owned.handle().id())
    , m_identity(text(owned.info().identity()))
    , m_name(text(owned.info().name()))
    , m_metadata(text(owned.info().metadata()))
{
}

LiveKitRemoteParticipant::~LiveKitRemoteParticipant()
{
    // Members are destroyed after the destructor body, so without this line the publications would
    // outlive the participant's handle.
    m_publications.clear();
    m_client->dropHandle(m_handle);
}

// True when at least one publication of that source is not muted. Subscription plays no part: a
// published, unmuted microphone counts even before its track arrives. With one muted and one
// unmuted microphone the answer is true.
bool LiveKitRemoteParticipant::hasUnmuted(TrackSource source) const
{
    for (const auto &p : m_publications) {
        if (p->source() == source && !p->isMuted())
            return true;
    }
    return false;
}

bool LiveKitRemoteParticipant::isMicrophoneEnabled() const
{
    return hasUnmuted(TrackSource::Microphone);
}

bool LiveKitRemoteParticipant::isScreenShareEnabled() const
{
    return hasUnmuted(TrackSource::ScreenShare);
}

// The pointers stay owned by m_publications. They become invalid when the publication is removed,
// replaced by addPublication() or destroyed with the participant, so callers should not keep them.
QList<TrackPublication *> LiveKitRemoteParticipant::trackPublications() const
{
    QList<TrackPublication *> list;
    for (const auto &p : m_publications)
        list << p.get();
    return list;
}

QList<RemoteTrackPublication *> LiveKitRemoteParticipant::remoteTrackPublications() const
{
    QList<RemoteTrackPublication *> list;
    for (const auto &p : m_publications)
        list << p.get();
    return list;
}

// Linear search by sid; returns null when the participant has no such publication.
LiveKitRemotePublication *LiveKitRemoteParticipant::publication(const QString &sid) const
{
    for (const auto &p : m_publications) {
        if (p->sid() == sid)
            return p.get();
    }
    return nullptr;
}

void LiveKitRemoteParticipant::addPublication(const proto::OwnedTrackPublication &owned)
{
    // Keeps sids unique: a publication reported twice replaces the old object instead of standing
    // beside it. The new one starts unsubscribed, even if the old one had a track.
    removePublication(text(owned.info().sid()));
    m_publications.push_back(std::make_unique<LiveKitRemotePublication>(m_client, owned));
}

void LiveKitRemoteParticipant::removePublication(const QString &sid)
{
    // Erasing the unique_ptr runs the publication's destructor, which ends the subscription and
    // drops its handle. An unknown sid changes nothing.
    std::erase_if(m_publications, [&](const auto &p) { return p->sid() == sid; });
}

LiveKitLocalParticipant::LiveKitLocalParticipant(LiveKitMediaRoom *room,
                                                 const proto::OwnedParticipant &owned)
    : m_room(room)
    , m_handle(owned.handle().id())
    , m_identity(text(owned.info().identity()))
    , m_name(text(owned.info().name()))
    , m_metadata(text(owned.info().metadata()))
{
}

LiveKitLocalParticipant::~LiveKitLocalParticipant()
{
    // The share was created with m_handle as its participant handle, so it is destroyed before
    // that handle is dropped. The client is reached through the room, which must therefore still
    // be alive here.
    m_share.reset();
    m_microphone.reset();
    m_room->client()->dropHandle(m_handle);
}

bool LiveKitLocalParticipant::isMicrophoneEnabled() const
{
    return m_microphone && !m_microphone->isMuted();
}

bool LiveKitLocalParticipant::isScreenShareEnabled() const
{
    // The share object stays in place after unpublish(), so its existence alone does not mean that
    // something is being shared.
    return m_share && m_share->isVideoPublished();
}

QList<TrackPublication *> LiveKitLocalParticipant::trackPublications() const
{
    QList<TrackPublication *> list;
    if (m_microphone)
        list << m_microphone.get();
    if (m_share)
        list << m_share->publications();
    return list;
}

// The room does the work; m_microphone changes only when setMicrophone() is called.
void LiveKitLocalParticipant::setMicrophoneEnabled(bool enabled,
                                                   const std::optional<CaptureOptions> &capture,
                                                   QObject *context, MediaCallback done)
{
    m_room->setMicrophoneEnabled(enabled, capture, boundTo(context, std::move(done)));
}

void LiveKitLocalParticipant::setScreenShareEnabled(bool enabled, QObject *context,
                                                    MediaCallback done)
{
    done = boundTo(context, std::move(done));
    if (enabled) {
        // A share starts from the capture the user picked: publishScreenShareVideo.
        deliverLater(std::move(done), MediaOutcome::failure(QStringLiteral("no capture to share")));
        return;
    }
    // Switching off a share that was never started counts as success.
    if (m_share)
        m_share->unpublish(std::move(done));
    else
        deliverLater(std::move(done), MediaOutcome::success());
}

void LiveKitLocalParticipant::publishScreenShareVideo(std::shared_ptr<DisplayCapture> capture,
                                                      const ScreenShareOptions &options,
                                                      QObject *context, MediaCallback done)
{
    // Created at the first share and then reused. A second capture while one is running is refused
    // by publishVideo() itself.
    if (!m_share)
        m_share = std::make_unique<LiveKitScreenShare>(m_room->client(), m_handle);
    m_share->publishVideo(std::move(capture), options, boundTo(context, std::move(done)));
}

void LiveKitLocalParticipant::publishScreenShareAudio(
    const ScreenShareOptions &options, std::shared_ptr<ShareAudioProcessor> processor,
    QObject *context, MediaCallback done)
{
    done = boundTo(context, std::move(done));
    // Sound can only join an existing share. This covers the case where no share object was ever
    // made; publishAudio() checks that video is really published.
    if (!m_share) {
        deliverLater(std::move(done),
                     MediaOutcome::failure(QStringLiteral("no share to add sound to")));
        return;
    }
    m_share->publishAudio(options, std::move(processor), std::move(done));
}

void LiveKitLocalParticipant::publishData(const QByteArray &payload,
                                          const DataPublishOptions &options, QObject *context,
                                          MediaCallback done)
{
    // Of the options only the reliable flag is passed on.
    m_room->publishData(payload, options.reliable, boundTo(context, std::move(done)));
}

// Sends the request only. metadata() keeps its old value until storeMetadata() is called.
void LiveKitLocalParticipant::setMetadata(const QString &metadata, QObject *context,
                                          MediaCallback done)
{
    m_room->setMetadata(metadata, boundTo(context, std::move(done)));
}

// Takes ownership and destroys the previous publication, which makes pointers from
// microphonePublication() invalid. A null publication makes isMicrophoneEnabled() return false.
void LiveKitLocalParticipant::setMicrophone(std::unique_ptr<LiveKitLocalPublication> publication)
{
    m_microphone = std::move(publication);
}

} // namespace zarimok::livekit
