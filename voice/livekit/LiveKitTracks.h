#pragma once

#include "media/MediaTracks.h"

#include <cstdint>
#include <memory>

namespace zarimok::livekit {

class FfiClient;
class RemoteAudioStream;
class VoiceAudio;
class LiveKitPlaybackSink;

// A subscribed remote audio track. Its gain holds whether or not a sink plays it.
class LiveKitRemoteAudioTrack : public RemoteAudioTrack
{
public:
    LiveKitRemoteAudioTrack(FfiClient *client, VoiceAudio *audio, uint64_t handle, QString sid);
    ~LiveKitRemoteAudioTrack() override;

    QString sid() const override { return m_sid; }
    void setVolume(double gain) override;
    std::unique_ptr<PlaybackSink> attach() override;
    // What the mix played of the track while a sink plays it.
    std::unique_ptr<PlayedAudio> clonePlayed() override;
    double volume() const { return m_gain; }

private:
    friend class LiveKitPlaybackSink;
    FfiClient *m_client;
    VoiceAudio *m_audio;
    uint64_t m_handle;
    QString m_sid;
    float m_gain = 1.0f;
    LiveKitPlaybackSink *m_sink = nullptr;
};

// Opens the SDK's audio stream of the track into the room's mix at start.
class LiveKitPlaybackSink : public PlaybackSink
{
public:
    explicit LiveKitPlaybackSink(LiveKitRemoteAudioTrack *track);
    ~LiveKitPlaybackSink() override;
    void start(QObject *context, MediaCallback done) override;
    void setGain(float gain);
    RemoteAudioStream *stream() const { return m_stream.get(); }
    // The track goes before its sink when it is unsubscribed.
    void detach();

private:
    LiveKitRemoteAudioTrack *m_track;
    std::unique_ptr<RemoteAudioStream> m_stream;
};

// The published microphone track: mute state and the processing of its capture.
class LiveKitLocalAudioTrack : public LocalAudioTrack
{
public:
    LiveKitLocalAudioTrack(FfiClient *client, VoiceAudio *audio, uint64_t handle);
    ~LiveKitLocalAudioTrack() override;

    QString sid() const override { return m_sid; }
    void setSid(const QString &sid) { m_sid = sid; }
    uint64_t handle() const { return m_handle; }
    bool isMuted() const override { return m_muted; }
    // Answers false when the SDK refused.
    bool setMuted(bool muted);
    void unmute(QObject *context, MediaCallback done) override;
    void applyConstraints(const ProcessingOptions &options, QObject *context,
                          MediaCallback done) override;
    void setGate(const GateOptions &gate) override;

private:
    FfiClient *m_client;
    VoiceAudio *m_audio;
    uint64_t m_handle;
    QString m_sid;
    bool m_muted = false;
};

// Completion callbacks never run inside the call that takes them.
void deliverLater(MediaCallback done, MediaOutcome outcome);

} // namespace zarimok::livekit
