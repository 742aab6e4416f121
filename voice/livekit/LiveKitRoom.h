#pragma once

#include "RoomParticipants.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

namespace zarimok::livekit {

class FfiClient;
class VoiceAudio;

// One LiveKit room through the SDK's C interface, on the UI thread: connect, the
// published microphone, data messages, metadata, the participants and their tracks,
// and the room's events as signals. Completion callbacks run on the UI thread and
// never after the room is gone. An error text is empty on success.
class LiveKitRoom : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(const QString &error)>;

    explicit LiveKitRoom(QObject *parent = nullptr);
    ~LiveKitRoom() override; // releases everything; the SDK closes the connection

    // Loads the SDK at the first call; fails with a clear line when it cannot.
    void connectTo(const QString &url, const QString &token, bool noiseSuppression, Done done);
    void disconnectFrom(std::function<void()> done);
    bool isConnected() const { return m_roomHandle != 0; }

    // Creates and publishes the microphone track the first time (96 kbit/s, DTX and
    // RED), later only mutes or unmutes it.
    void setMicrophoneEnabled(bool on, const QString &micId, Done done);
    bool isMicrophonePublished() const { return m_micTrack != 0; }
    void publishData(const QByteArray &payload, Done done);
    void setMetadata(const QString &metadata, Done done);

    // The empty id selects the system default.
    void switchMicrophone(const QString &deviceId);
    void switchSpeaker(const QString &deviceId);
    void setNoiseSuppression(bool on);
    // Sets the playback gain of one subscribed remote audio track.
    void setVolume(const QString &identity, const QString &trackSid, float gain);

    RoomParticipants &participants() { return *m_participants; }
    VoiceAudio *audio() const { return m_audio.get(); }

Q_SIGNALS:
    void participantConnected(const QString &identity);
    void participantDisconnected(const QString &identity);
    void trackSubscribed(const QString &identity, const QString &trackSid);
    void trackUnsubscribed(const QString &identity, const QString &trackSid);
    void trackMuted(const QString &identity, const QString &trackSid);
    void trackUnmuted(const QString &identity, const QString &trackSid);
    void localTrackPublished(const QString &trackSid);
    void localTrackUnpublished(const QString &trackSid);
    void metadataChanged(const QString &identity);
    void dataReceived(const QByteArray &payload, const QString &identity);
    void activeSpeakersChanged(const QStringList &identities);
    void disconnected();

private:
    void onEvent(const proto::FfiEvent &event);
    void onRoomEvent(const proto::RoomEvent &event);
    void onConnected(const proto::ConnectCallback::Result &result, bool noiseSuppression);
    void publishMicrophone(Done done);
    void releaseRoom();

    FfiClient *m_client = nullptr;
    uint64_t m_roomHandle = 0;
    uint64_t m_micTrack = 0;
    QString m_micSid;
    std::unique_ptr<RoomParticipants> m_participants;
    std::unique_ptr<VoiceAudio> m_audio;
};

} // namespace zarimok::livekit
