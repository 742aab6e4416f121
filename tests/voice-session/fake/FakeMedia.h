#pragma once

#include "media/MediaRoom.h"
#include "media/VideoFrameSource.h"
#include "share/DisplayCapture.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace zarimok::test {

// A scripted stand-in for the media SDK. Calls complete on the next event-loop turn with
// the outcome a test queued (success when none), every call is written to the room's log,
// and the test raises room events itself. It behaves as the session may expect of the real
// SDK: nothing completes inside a call, a disconnect fails what is pending, the local
// participant exists from a successful connect on.

class FakeRoom;

class FakeVideoSource : public VideoFrameSource
{
    Q_OBJECT

public:
    using VideoFrameSource::VideoFrameSource;
    bool streamEnabled() const { return m_streamEnabled; }
    void push(const QVideoFrame &frame) { deliverFrame(frame); }

protected:
    void setStreamEnabled(bool enabled) override { m_streamEnabled = enabled; }

private:
    bool m_streamEnabled = false;
};

class FakeVideoTrack : public VideoTrack
{
public:
    explicit FakeVideoTrack(QString sid)
        : m_sid(std::move(sid))
    {
    }
    QString sid() const override { return m_sid; }
    VideoFrameSource *frameSource() override { return &m_source; }
    FakeVideoSource &source() { return m_source; }

private:
    QString m_sid;
    FakeVideoSource m_source;
};

class FakeRemoteAudioTrack : public RemoteAudioTrack
{
public:
    explicit FakeRemoteAudioTrack(QString sid)
        : m_sid(std::move(sid))
    {
    }
    ~FakeRemoteAudioTrack() override;
    QString sid() const override { return m_sid; }
    void setVolume(double gain) override { volume = gain; }
    std::unique_ptr<PlaybackSink> attach() override;
    // Copies of silence; none while `refuseClones` is set.
    std::unique_ptr<PlayedAudio> clonePlayed() override;

    double volume = -1; // never set
    int liveSinks = 0;
    int startedSinks = 0;
    bool refuseClones = false;
    // Clones not yet stopped; shared, so that a clone may outlive its track.
    std::shared_ptr<int> liveClones = std::make_shared<int>(0);

private:
    QString m_sid;
};

class FakeRemotePublication : public RemoteTrackPublication
{
public:
    FakeRemotePublication(QString sid, TrackKind kind, TrackSource source)
        : m_sid(std::move(sid))
        , m_kind(kind)
        , m_source(source)
    {
    }
    QString sid() const override { return m_sid; }
    TrackKind kind() const override { return m_kind; }
    TrackSource source() const override { return m_source; }
    bool isMuted() const override { return muted; }
    bool hasTrack() const override { return audio || video; }
    VideoTrack *videoTrack() const override { return video.get(); }
    RemoteAudioTrack *audioTrack() const override { return audio.get(); }
    void setVideoQuality(VideoQuality q) override { quality = q; }
    void setVideoDimensions(QSize size) override { dimensions = size; }

    void subscribe();
    void unsubscribe();

    bool muted = false;
    std::unique_ptr<FakeRemoteAudioTrack> audio;
    std::unique_ptr<FakeVideoTrack> video;
    std::optional<VideoQuality> quality;
    QSize dimensions;

private:
    QString m_sid;
    TrackKind m_kind;
    TrackSource m_source;
};

class FakeRemoteParticipant : public RemoteParticipant
{
public:
    FakeRemoteParticipant(QString identity, QString name)
        : m_identity(std::move(identity))
        , m_name(std::move(name))
    {
    }
    QString identity() const override { return m_identity; }
    QString name() const override { return m_name; }
    QString metadata() const override { return metadataText; }
    bool isMicrophoneEnabled() const override;
    bool isScreenShareEnabled() const override;
    QList<TrackPublication *> trackPublications() const override;
    QList<RemoteTrackPublication *> remoteTrackPublications() const override;

    FakeRemotePublication *publication(const QString &sid) const;

    QString metadataText;
    std::vector<std::unique_ptr<FakeRemotePublication>> publications;

private:
    QString m_identity;
    QString m_name;
};

class FakeLocalAudioTrack : public LocalAudioTrack
{
public:
    explicit FakeLocalAudioTrack(FakeRoom *room)
        : m_room(room)
    {
    }
    QString sid() const override { return QStringLiteral("TR_local_mic"); }
    bool isMuted() const override { return muted; }
    void unmute(QObject *context, MediaCallback done) override;
    void applyConstraints(const ProcessingOptions &options, QObject *context,
                          MediaCallback done) override;
    void setGate(const GateOptions &options) override { gate = options; }

    bool muted = false;
    GateOptions gate;

private:
    FakeRoom *m_room;
};

class FakeLocalPublication : public LocalTrackPublication
{
public:
    FakeLocalPublication(QString sid, TrackKind kind, TrackSource source, FakeRoom *room);
    QString sid() const override { return m_sid; }
    TrackKind kind() const override { return m_kind; }
    TrackSource source() const override { return m_source; }
    bool isMuted() const override { return audio ? audio->muted : false; }
    bool hasTrack() const override { return true; }
    VideoTrack *videoTrack() const override { return video.get(); }
    LocalAudioTrack *audioTrack() const override { return audio.get(); }

    std::unique_ptr<FakeLocalAudioTrack> audio;
    std::unique_ptr<FakeVideoTrack> video;

private:
    QString m_sid;
    TrackKind m_kind;
    TrackSource m_source;
};

class FakeLocalParticipant : public LocalParticipant
{
public:
    FakeLocalParticipant(FakeRoom *room, QString identity, QString name)
        : m_room(room)
        , m_identity(std::move(identity))
        , m_name(std::move(name))
    {
    }
    QString identity() const override { return m_identity; }
    QString name() const override { return m_name; }
    QString metadata() const override { return metadataText; }
    bool isMicrophoneEnabled() const override;
    bool isScreenShareEnabled() const override;
    QList<TrackPublication *> trackPublications() const override;
    LocalTrackPublication *microphonePublication() const override;
    void setMicrophoneEnabled(bool enabled, const std::optional<CaptureOptions> &capture,
                              QObject *context, MediaCallback done) override;
    void setScreenShareEnabled(bool enabled, QObject *context, MediaCallback done) override;
    void publishData(const QByteArray &payload, const DataPublishOptions &options, QObject *context,
                     MediaCallback done) override;
    void setMetadata(const QString &metadata, QObject *context, MediaCallback done) override;

    void publishScreenShareVideo(std::shared_ptr<DisplayCapture> capture,
                                 const ScreenShareOptions &options, QObject *context,
                                 MediaCallback done) override;
    void publishScreenShareAudio(const ScreenShareOptions &options,
                                 std::shared_ptr<ShareAudioProcessor> processor, QObject *context,
                                 MediaCallback done) override;

    // A published screen share (video, and sound when asked), as a running share leaves it.
    void publishScreenShare(bool withAudio);

    QString metadataText;
    std::vector<std::unique_ptr<FakeLocalPublication>> publications;
    // The share's capture and sound processor while its picture is published.
    std::shared_ptr<DisplayCapture> shareCapture;
    std::shared_ptr<ShareAudioProcessor> shareProcessor;

private:
    FakeRoom *m_room;
    QString m_identity;
    QString m_name;
};

class FakeRoom : public MediaRoom
{
public:
    explicit FakeRoom(RoomOptions options)
        : options(std::move(options))
    {
    }
    ~FakeRoom() override;

    void setEventHandler(RoomEventHandler *handler) override { m_handler = handler; }
    void connect(const QString &url, const QString &token, QObject *context,
                 MediaCallback done) override;
    void disconnect(QObject *context, MediaCallback done) override;
    void startAudio(QObject *context, MediaCallback done) override;
    void switchActiveDevice(MediaDeviceKind kind, const QString &deviceId, QObject *context,
                            MediaCallback done) override;
    LocalParticipant *localParticipant() const override { return m_local.get(); }
    QList<RemoteParticipant *> remoteParticipants() const override;

    // --- the script ---
    // Completes `call` (logged under `name`) on the next turn with the next outcome queued
    // for that name, or success.
    void complete(const QString &name, MediaCallback done);
    void queueOutcome(const QString &call, MediaOutcome outcome);
    // Keeps connect pending until releaseConnect (or a disconnect fails it).
    bool holdConnect = false;
    void releaseConnect(MediaOutcome outcome = MediaOutcome::success());
    bool connectPending() const { return bool(m_pendingConnect); }

    FakeLocalParticipant *local() const { return m_local.get(); }
    FakeRemoteParticipant *remote(const QString &identity) const;

    // Room events, raised as the SDK raises them.
    FakeRemoteParticipant *addRemote(const QString &identity, const QString &name);
    void removeRemote(const QString &identity);
    FakeRemotePublication *publishRemote(const QString &identity, const QString &sid,
                                         TrackKind kind, TrackSource source);
    void subscribe(const QString &identity, const QString &sid);
    void unsubscribe(const QString &identity, const QString &sid);
    void setRemoteMuted(const QString &identity, const QString &sid, bool muted);
    void setRemoteMetadata(const QString &identity, const QString &metadata);
    void receiveData(const QByteArray &payload, const QString &senderIdentity);
    void changeSpeakers(const QStringList &identities);
    // The SDK gives up on the room: its connection state goes to Disconnected, then the room
    // ends with `reason` (the server closing the room by default). SDK 0.12.75 gives up on a
    // server it could not get back to with no reason (Unknown).
    void dropFromServer(DisconnectReason reason = DisconnectReason::RoomClosed);
    // The link to the server goes: the SDK says Reconnecting and, restarting the session,
    // forgets the other participants (they come back as new ones).
    void loseConnection();
    // The SDK's own reconnect worked.
    void regainConnection();
    void changeQuality(const QString &identity, ConnectionQuality quality);
    void localPublicationsChanged();

    bool isConnected() const { return m_connected; }
    RoomEventHandler *handler() const { return m_handler; }

    RoomOptions options;
    QString localIdentity = QStringLiteral("me");
    QString localName = QStringLiteral("Ben");
    QStringList log;
    // The remote participants who are already in the room when the connect succeeds.
    QList<std::pair<QString, QString>> presentOnConnect;

private:
    friend class FakeLocalParticipant;
    friend class FakeLocalAudioTrack;
    MediaOutcome takeOutcome(const QString &name);

    RoomEventHandler *m_handler = nullptr;
    std::unique_ptr<FakeLocalParticipant> m_local;
    std::vector<std::unique_ptr<FakeRemoteParticipant>> m_remotes;
    std::map<QString, std::deque<MediaOutcome>> m_outcomes;
    MediaCallback m_pendingConnect;
    bool m_connected = false;
};

class FakeRoomFactory : public MediaRoomFactory
{
public:
    std::shared_ptr<MediaRoom> createRoom(const RoomOptions &options, QString *error) override;

    // When set, creation fails with this text.
    std::optional<QString> createError;
    // Runs on every new room before it is handed out.
    std::function<void(FakeRoom &)> prepare;
    std::vector<std::shared_ptr<FakeRoom>> rooms;

    FakeRoom *last() const { return rooms.empty() ? nullptr : rooms.back().get(); }
};

// The log line of a capture: the device ("default" when empty) and noise suppression.
QString describeCapture(const std::optional<CaptureOptions> &capture);

} // namespace zarimok::test
