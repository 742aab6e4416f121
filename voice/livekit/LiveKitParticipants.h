/*
 * Declares the LiveKit versions of the media participants and publications, for remote users and
 * for the signed-in one. The overridden getters answer from fields copied out of the SDK's
 * messages, and non-virtual setters such as setMuted(), setName() and storeMetadata() bring those
 * fields up to date later. Reading a name or a mute state therefore costs no SDK request, but
 * shows only what was last stored. SDK objects are held as plain integer handles, and the classes
 * that keep them drop them in their destructors.
 */
#pragma once

#include "LiveKitRemoteVideo.h"
#include "LiveKitTracks.h"
#include "ffi.pb.h"
#include "media/MediaParticipants.h"

#include <memory>
#include <vector>

namespace zarimok::livekit {

namespace proto = ::livekit::proto;
class FfiClient;
class LiveKitMediaRoom;
// Only declared here, so the destructor of the class holding a unique_ptr to it has to be defined
// where the type is complete.
class LiveKitScreenShare;

TrackSource trackSourceOf(proto::TrackSource source);

// A remote publication as the SDK reported it, with its track while subscribed.
class LiveKitRemotePublication : public RemoteTrackPublication
{
public:
    LiveKitRemotePublication(FfiClient *client, const proto::OwnedTrackPublication &owned);
    ~LiveKitRemotePublication() override;

    QString sid() const override { return m_sid; }
    TrackKind kind() const override { return m_kind; }
    TrackSource source() const override { return m_source; }
    bool isMuted() const override { return m_muted; }
    // True from subscribe() to unsubscribe(), independent of muting.
    bool hasTrack() const override { return m_trackHandle != 0; }
    // Null for audio publications and while unsubscribed; the pointer is borrowed and dies with
    // the subscription.
    VideoTrack *videoTrack() const override { return m_videoTrack.get(); }
    RemoteAudioTrack *audioTrack() const override { return m_audioTrack.get(); }
    void setVideoQuality(VideoQuality quality) override;
    void setVideoDimensions(QSize size) override;

    // Updates the stored flag only; no request goes to the SDK.
    void setMuted(bool muted) { m_muted = muted; }
    // Hands trackHandle over to the new track object, replacing an existing subscription. The
    // audio argument is used for audio publications only.
    void subscribe(uint64_t trackHandle, VoiceAudio *audio);
    void unsubscribe();

private:
    // Not owned, and used in the destructor, so the client must outlive the publication.
    FfiClient *m_client;
    // Handle of the publication itself, held for the object's whole life, unlike m_trackHandle,
    // which comes and goes with the subscription.
    uint64_t m_handle;
    QString m_sid;
    TrackKind m_kind;
    TrackSource m_source;
    bool m_muted;
    uint64_t m_trackHandle = 0;
    // At most one of the two track pointers is set, chosen by m_kind.
    std::unique_ptr<LiveKitRemoteAudioTrack> m_audioTrack;
    std::unique_ptr<LiveKitRemoteVideoTrack> m_videoTrack;
};

// The published microphone as seen by the interface. It keeps no state of its own: sid and mute
// state are read from the track at each call, so they cannot drift apart from it.
class LiveKitLocalPublication : public LocalTrackPublication
{
public:
    // The track must not be null, since the getters dereference it without a check.
    explicit LiveKitLocalPublication(std::shared_ptr<LiveKitLocalAudioTrack> track)
        : m_track(std::move(track))
    {
    }
    QString sid() const override { return m_track->sid(); }
    TrackKind kind() const override { return TrackKind::Audio; }
    TrackSource source() const override { return TrackSource::Microphone; }
    bool isMuted() const override { return m_track->isMuted(); }
    bool hasTrack() const override { return true; }
    // Null because this class stands for a microphone only.
    VideoTrack *videoTrack() const override { return nullptr; }
    LiveKitLocalAudioTrack *audioTrack() const override { return m_track.get(); }

private:
    // Shared ownership keeps the track alive for as long as this publication exists, even if other
    // holders let go of it.
    std::shared_ptr<LiveKitLocalAudioTrack> m_track;
};

// Another user in the room with the publications announced for them. It owns each publication and
// finds them by sid, which addPublication() keeps unique.
class LiveKitRemoteParticipant : public RemoteParticipant
{
public:
    LiveKitRemoteParticipant(FfiClient *client, const proto::OwnedParticipant &owned);
    ~LiveKitRemoteParticipant() override;

    QString identity() const override { return m_identity; }
    QString name() const override { return m_name; }
    QString metadata() const override { return m_metadata; }
    bool isMicrophoneEnabled() const override;
    bool isScreenShareEnabled() const override;
    QList<TrackPublication *> trackPublications() const override;
    QList<RemoteTrackPublication *> remoteTrackPublications() const override;

    void setName(const QString &name) { m_name = name; }
    void setMetadata(const QString &metadata) { m_metadata = metadata; }
    LiveKitRemotePublication *publication(const QString &sid) const;
    void addPublication(const proto::OwnedTrackPublication &owned);
    void removePublication(const QString &sid);

private:
    bool hasUnmuted(TrackSource source) const;

    // Also passed to every publication created here, so it must outlive them too.
    FfiClient *m_client;
    uint64_t m_handle;
    QString m_identity;
    QString m_name;
    QString m_metadata;
    // Held through unique_ptr so that a publication keeps its address when the vector grows or an
    // entry is erased; borrowed pointers to the others stay valid.
    std::vector<std::unique_ptr<LiveKitRemotePublication>> m_publications;
};

// The signed-in user in the room; its operations go through the room.
class LiveKitLocalParticipant : public LocalParticipant
{
public:
    LiveKitLocalParticipant(LiveKitMediaRoom *room, const proto::OwnedParticipant &owned);
    ~LiveKitLocalParticipant() override;

    QString identity() const override { return m_identity; }
    QString name() const override { return m_name; }
    QString metadata() const override { return m_metadata; }
    bool isMicrophoneEnabled() const override;
    bool isScreenShareEnabled() const override;
    QList<TrackPublication *> trackPublications() const override;
    // Null until setMicrophone() has stored a publication.
    LiveKitLocalPublication *microphonePublication() const override { return m_microphone.get(); }
    void setMicrophoneEnabled(bool enabled, const std::optional<CaptureOptions> &capture,
                              QObject *context, MediaCallback done) override;
    // Can only end a share: true is answered with a failure, because a share needs a capture and
    // starts with publishScreenShareVideo().
    void setScreenShareEnabled(bool enabled, QObject *context, MediaCallback done) override;
    void publishScreenShareVideo(std::shared_ptr<DisplayCapture> capture,
                                 const ScreenShareOptions &options, QObject *context,
                                 MediaCallback done) override;
    void publishScreenShareAudio(const ScreenShareOptions &options,
                                 std::shared_ptr<ShareAudioProcessor> processor, QObject *context,
                                 MediaCallback done) override;
    void publishData(const QByteArray &payload, const DataPublishOptions &options, QObject *context,
                     MediaCallback done) override;
    void setMetadata(const QString &metadata, QObject *context, MediaCallback done) override;

    uint64_t handle() const { return m_handle; }
    void setName(const QString &name) { m_name = name; }
    // Stores the value for metadata(), while setMetadata() asks the room to change it.
    void storeMetadata(const QString &metadata) { m_metadata = metadata; }
    void setMicrophone(std::unique_ptr<LiveKitLocalPublication> publication);

private:
    // Not owned; the destructor still needs it to reach the client.
    LiveKitMediaRoom *m_room;
    uint64_t m_handle;
    QString m_identity;
    QString m_name;
    QString m_metadata;
    std::unique_ptr<LiveKitLocalPublication> m_microphone;
    // Null until the first share, then kept for later ones.
    std::unique_ptr<LiveKitScreenShare> m_share;
};

} // namespace zarimok::livekit
