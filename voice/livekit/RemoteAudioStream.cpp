/*
 * Opens an SDK audio stream on a remote track and feeds its frames into one input of the mix. The
 * SDK's thread pushes into that input while the playback thread pulls from it. If the SDK refuses,
 * the handle stays 0 and the input null, and the other methods allow for both.
 */
#include "RemoteAudioStream.h"

#include "FfiClient.h"
#include "LiveKitLogging.h"
#include "PlaybackMix.h"
#include "VoiceAudio.h"

#include <atomic>

namespace zarimok::livekit {

RemoteAudioStream::RemoteAudioStream(VoiceAudio *audio, uint64_t trackHandle)
    : m_audio(audio)
{
    FfiClient *client = audio->client();
    proto::FfiRequest request;
    auto *stream = request.mutable_new_audio_stream();
    stream->set_track_handle(trackHandle);
    stream->set_type(proto::AUDIO_STREAM_NATIVE);
    stream->set_sample_rate(kVoiceSampleRate);
    stream->set_num_channels(1);
    stream->set_frame_size_ms(10);
    const auto response = client->request(request);
    if (!response || !response->has_new_audio_stream()) {
        qCWarning(lcLiveKitAudio) << "audio stream refused:" << client->lastSdkError();
        return;
    }
    m_streamHandle = response->new_audio_stream().stream().handle().id();
    m_input = audio->addInput();
    // Shared, so that copies of the callback use one flag and the first frame is logged once.
    auto first = std::make_shared<std::atomic<bool>>(true);
    // The callback holds the input itself and not this object, so the input lives as long as the
    // callback does.
    client->setFrameSink(m_streamHandle, [input = m_input, first](const int16_t *samples,
                                                                  uint32_t count, uint32_t rate,
                                                                  uint32_t channels) {
        if (first->exchange(false))
            qCDebug(lcLiveKitAudio) << "first received frame:" << count << "samples at" << rate
                                    << "Hz," << channels << "channels";
        // We asked for mono 48 kHz; anything else would play at the wrong pitch.
        if (rate == uint32_t(kVoiceSampleRate) && channels == 1)
            input->push(samples, count);
    });
}

RemoteAudioStream::~RemoteAudioStream()
{
    if (m_streamHandle == 0)
        return;
    FfiClient *client = m_audio->client();
    // The callback is taken away first, then the stream handle is dropped, and the input leaves
    // the mix last.
    client->setFrameSink(m_streamHandle, {});
    client->dropHandle(m_streamHandle);
    m_audio->removeInput(m_input);
}

void RemoteAudioStream::setGain(float gain)
{
    if (m_input)
        m_input->setGain(gain);
}

float RemoteAudioStream::gain() const
{
    return m_input ? m_input->gain() : 0.0f;
}

std::shared_ptr<const PlayedHistory> RemoteAudioStream::played() const
{
    return m_input ? m_input->played() : nullptr;
}

} // namespace zarimok::livekit
