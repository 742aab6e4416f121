#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QThread;

namespace zarimok::livekit {

class Apm;
class FfiClient;
class MicCapture;
class MixInput;
class PlaybackMix;
class SpeakerOutput;
class VoiceGate;

// The sound of one room: the microphone into the SDK's audio source, every received
// track into one mix on the speaker, the echo canceller between the two. Devices run
// on a thread of their own; the methods here return at once on the UI thread.
class VoiceAudio : public QObject
{
    Q_OBJECT
public:
    VoiceAudio(FfiClient *client, bool noiseSuppression, QObject *parent = nullptr);
    ~VoiceAudio() override;

    // The SDK's audio source that the microphone feeds; 0 when the SDK refused it.
    uint64_t sourceHandle() const { return m_sourceHandle; }
    FfiClient *client() const { return m_client; }

    // Starts (or moves) capture; the empty id selects the system default.
    void openMicrophone(const QString &deviceId);
    void openSpeaker(const QString &deviceId);
    void setNoiseSuppression(bool on);
    VoiceGate &gate() { return *m_gate; }

    std::shared_ptr<MixInput> addInput();
    void removeInput(const std::shared_ptr<MixInput> &input);

    // For tests and measurement: the parts that run on the audio thread.
    PlaybackMix &mix() { return *m_mix; }
    MicCapture *capture() const { return m_capture; }
    SpeakerOutput *speaker() const { return m_speaker; }

private:
    FfiClient *m_client;
    uint64_t m_sourceHandle = 0;
    std::shared_ptr<Apm> m_apm;
    std::shared_ptr<PlaybackMix> m_mix;
    std::shared_ptr<VoiceGate> m_gate;
    QThread *m_thread;
    MicCapture *m_capture = nullptr;
    SpeakerOutput *m_speaker = nullptr;
};

} // namespace zarimok::livekit
