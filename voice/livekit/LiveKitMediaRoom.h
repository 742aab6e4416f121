#pragma once

#include "LiveKitParticipants.h"
#include "media/MediaRoom.h"

#include <QObject>
#include <memory>
#include <unordered_map>
#include <vector>

namespace zarimok::livekit {

class FfiClient;
class VoiceAudio;

// A media room on the LiveKit SDK's C interface, with our own sound: the microphone
// captured, processed and published by us, every received track played through one
// mix. Lives on the UI thread.
class LiveKitMediaRoom : public QObject, public MediaRoom
{
    Q_OBJECT
public:
    LiveKitMediaRoom(FfiClient *client, const RoomOptions &options);
    ~LiveKitMediaRoom() override;

    void setEventHandler(RoomEventHandler *handler) override { m_handler = handler; }
    void connect(const QString &url, const QString &token, QObject *context,
                 MediaCallback done) override;
    void disconnect(QObject *context, MediaCallback done) override;
    void startAudio(QObject *context, MediaCallback done) override;
    void switchActiveDevice(MediaDeviceKind kind, const QString &deviceId, QObject *context,
                            MediaCallback done) override;
    LocalParticipant *localParticipant() const override { return m_local.get(); }
    QList<RemoteParticipant *> remoteParticipants() const override;

    FfiClient *client() const { return m_client; }
    VoiceAudio *audio() const { return m_audio.get(); }

    // The local participant's operations, with completions already bound to their context.
    void setMicrophoneEnabled(bool enabled, const std::optional<CaptureOptions> &capture,
                              MediaCallback done);
    void publishData(const QByteArray &payload, bool reliable, MediaCallback done);
    void setMetadata(const QString &metadata, MediaCallback done);

private:
    using Handler = std::function<void(const proto::FfiEvent &)>;
    // Sends a request whose completion carries asyncId; done runs exactly once: with
    // the completion, or with a failure when the request is refused or the room left.
    void call(proto::FfiRequest &request, uint64_t asyncId, MediaCallback done, Handler onEvent);
    void onEvent(const proto::FfiEvent &event);
    void onRoomEvent(const proto::RoomEvent &event);
    void onConnected(const proto::ConnectCallback::Result &result);
    void publishMicrophone(const CaptureOptions &capture, MediaCallback done);
    LiveKitRemoteParticipant *remote(const std::string &identity) const;
    void removeRemote(const QString &identity);
    void failPending();
    void release();

    FfiClient *m_client;
    RoomOptions m_options;
    RoomEventHandler *m_handler = nullptr;
    uint64_t m_roomHandle = 0;
    bool m_micPublishing = false;
    QString m_micId;
    QString m_speakerId;
    std::unique_ptr<VoiceAudio> m_audio;
    std::unique_ptr<LiveKitLocalParticipant> m_local;
    std::vector<std::unique_ptr<LiveKitRemoteParticipant>> m_remotes;
    std::unordered_map<uint64_t, MediaCallback> m_pending;
};

// The factory of LiveKit rooms; the SDK is loaded at the first room.
class LiveKitMediaRoomFactory : public MediaRoomFactory
{
public:
    std::shared_ptr<MediaRoom> createRoom(const RoomOptions &options, QString *error) override;
};

} // namespace zarimok::livekit
