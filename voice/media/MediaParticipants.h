#pragma once

#include "media/MediaTracks.h"
#include "media/MediaTypes.h"

#include <QByteArray>
#include <QList>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

namespace zarimok {

class DisplayCapture;

// Participants and their track publications as the SDK gives them, owned by the room;
// pointers stay valid until the event that removes them has been delivered. Lists keep
// the SDK's order.

class TrackPublication
{
public:
    virtual ~TrackPublication() = default;
    // The sid of the published track.
    virtual QString sid() const = 0;
    virtual TrackKind kind() const = 0;
    virtual TrackSource source() const = 0;
    virtual bool isMuted() const = 0;
    // Set for a local publication, and for a remote one while it is subscribed.
    virtual bool hasTrack() const = 0;
    // The video track when this is a video publication with a track; else null.
    virtual VideoTrack *videoTrack() const = 0;
};

class RemoteTrackPublication : public TrackPublication
{
public:
    // The audio track when this is a subscribed audio publication; else null.
    virtual RemoteAudioTrack *audioTrack() const = 0;
    virtual void setVideoQuality(VideoQuality quality) = 0;
    virtual void setVideoDimensions(QSize size) = 0;
};

class LocalTrackPublication : public TrackPublication
{
public:
    virtual LocalAudioTrack *audioTrack() const = 0;
};

class Participant
{
public:
    virtual ~Participant() = default;
    virtual QString identity() const = 0;
    virtual QString name() const = 0;
    virtual QString metadata() const = 0;
    // A microphone publication exists and is not muted.
    virtual bool isMicrophoneEnabled() const = 0;
    virtual bool isScreenShareEnabled() const = 0;
    virtual QList<TrackPublication *> trackPublications() const = 0;
};

class RemoteParticipant : public Participant
{
public:
    // The same publications as trackPublications(), with their remote controls.
    virtual QList<RemoteTrackPublication *> remoteTrackPublications() const = 0;
};

class LocalParticipant : public Participant
{
public:
    virtual LocalTrackPublication *microphonePublication() const = 0;
    // On: unmutes the microphone publication, or opens the device with `capture` (the
    // room's capture defaults when absent) and publishes it. Off: mutes the publication.
    virtual void setMicrophoneEnabled(bool enabled, const std::optional<CaptureOptions> &capture,
                                      QObject *context, MediaCallback done) = 0;
    // Off unpublishes the screen share and its sound and stops their capture.
    virtual void setScreenShareEnabled(bool enabled, QObject *context, MediaCallback done) = 0;
    // Publishes the capture's picture as the ScreenShare track. From the call on the
    // participant is the capture's consumer; it stops the capture when the share is
    // unpublished, when this publish fails and when the room is left.
    virtual void publishScreenShareVideo(std::shared_ptr<DisplayCapture> capture,
                                         const ScreenShareOptions &options, QObject *context,
                                         MediaCallback done) = 0;
    // Publishes the sound of the share's capture as the ScreenShareAudio track, through
    // `processor` when one is given. Fails unless the share's picture is published.
    virtual void publishScreenShareAudio(const ScreenShareOptions &options,
                                         std::shared_ptr<ShareAudioProcessor> processor,
                                         QObject *context, MediaCallback done) = 0;
    // A data message to the whole room: no topic, no list of recipients.
    virtual void publishData(const QByteArray &payload, const DataPublishOptions &options,
                             QObject *context, MediaCallback done) = 0;
    virtual void setMetadata(const QString &metadata, QObject *context, MediaCallback done) = 0;
};

} // namespace zarimok
