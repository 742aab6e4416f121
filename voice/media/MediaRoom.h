#pragma once

#include "media/MediaParticipants.h"
#include "media/MediaTypes.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

namespace zarimok {

// The room events the voice session follows, delivered on the UI thread in the order the
// SDK raised them. The pointers are valid for the call; a removed participant or track
// is still readable during its own event.
class RoomEventHandler
{
public:
    virtual ~RoomEventHandler() = default;
    // The publication's track is set from the subscription on (audio or video).
    virtual void trackSubscribed(RemoteTrackPublication *publication,
                                 RemoteParticipant *participant) = 0;
    virtual void trackUnsubscribed(RemoteTrackPublication *publication,
                                   RemoteParticipant *participant) = 0;
    // Local publish and unpublish, mutes, joins, leaves and metadata: the tiles change.
    virtual void participantsChanged() = 0;
    // `sender` is null when the SDK names no sending participant.
    virtual void dataReceived(const QByteArray &payload, RemoteParticipant *sender) = 0;
    // The identities of the active speakers, in the SDK's order.
    virtual void activeSpeakersChanged(const QStringList &identities) = 0;
    // The SDK's connection state; a drop shows first as Reconnecting while the SDK tries to
    // resume, then Connected again or Disconnected (followed by `disconnected`).
    virtual void connectionStateChanged(MediaConnectionState state) = 0;
    // The media server's rating of one participant's connection, the local one included.
    virtual void connectionQualityChanged(const QString &identity, ConnectionQuality quality) = 0;
    // The room is over; no further event follows.
    virtual void disconnected(DisconnectReason reason) = 0;
};

// One room on the media server. Operations are asynchronous (see MediaCallback).
class MediaRoom
{
public:
    virtual ~MediaRoom() = default;

    // Events go to `handler` from now on; null stops them. The handler must outlive
    // the room or be removed first.
    virtual void setEventHandler(RoomEventHandler *handler) = 0;

    virtual void connect(const QString &url, const QString &token, QObject *context,
                         MediaCallback done) = 0;
    // Leaves the room; pending operations fail and no event follows.
    virtual void disconnect(QObject *context, MediaCallback done) = 0;
    // Starts playback of the shared mix.
    virtual void startAudio(QObject *context, MediaCallback done) = 0;
    // An empty id selects the system default device.
    virtual void switchActiveDevice(MediaDeviceKind kind, const QString &deviceId, QObject *context,
                                    MediaCallback done) = 0;

    // Null until connected.
    virtual LocalParticipant *localParticipant() const = 0;
    virtual QList<RemoteParticipant *> remoteParticipants() const = 0;
};

// Makes rooms. Creation may fail (the SDK cannot be loaded): the answer is then null and
// `error` says why, for the user.
class MediaRoomFactory
{
public:
    virtual ~MediaRoomFactory() = default;
    virtual std::shared_ptr<MediaRoom> createRoom(const RoomOptions &options, QString *error) = 0;
};

} // namespace zarimok
