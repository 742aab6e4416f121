#pragma once

#include <QString>
#include <cstdint>
#include <memory>

namespace zarimok::livekit {

class MixInput;
class PlayedHistory;
class VoiceAudio;

// A subscribed remote audio track played into the room's mix: the SDK delivers it
// as an audio stream of 10 ms mono 48 kHz frames, straight into one mix input.
class RemoteAudioStream
{
public:
    // Opens the stream on the track; isOpen() says whether the SDK agreed.
    RemoteAudioStream(VoiceAudio *audio, uint64_t trackHandle);
    ~RemoteAudioStream();
    RemoteAudioStream(const RemoteAudioStream &) = delete;
    RemoteAudioStream &operator=(const RemoteAudioStream &) = delete;

    bool isOpen() const { return m_streamHandle != 0; }
    void setGain(float gain);
    float gain() const;
    // What the mix played of the stream.
    std::shared_ptr<const PlayedHistory> played() const;

private:
    VoiceAudio *m_audio;
    uint64_t m_streamHandle = 0;
    std::shared_ptr<MixInput> m_input;
};

} // namespace zarimok::livekit
