#pragma once

#include "AudioSourceSlots.h"
#include "PlaybackMix.h"

#include <QAudioDevice>
#include <QObject>
#include <QPointer>
#include <array>
#include <atomic>
#include <functional>
#include <memory>

class QAudioSource;
class QIODevice;
class QMediaDevices;

namespace zarimok::livekit {

// The microphone's device buffer, in samples: half a frame, so that the device hands
// each frame over within a few milliseconds of its last sample.
inline constexpr int kCaptureBufferSamples = kFrameSamples / 2;

class Apm;
class FfiClient;
class VoiceGate;

// Reads the microphone on the voice audio thread, cuts it into 10 ms mono 48 kHz
// frames, runs each through the audio processing module and hands it to the SDK's
// audio source of the published microphone track. A device that disappears is
// replaced by the system default without stopping.
class MicCapture : public QObject
{
    Q_OBJECT
public:
    // Created and used on the voice audio thread.
    MicCapture(FfiClient *client, uint64_t sourceHandle, std::shared_ptr<Apm> apm);
    ~MicCapture() override;

    // The empty id selects the system default; so does an id that is gone.
    void open(const QString &deviceId);
    QAudioDevice device() const { return m_device; }
    // Frames the gate holds back go out as silence. Set before capture starts.
    void setGate(std::shared_ptr<VoiceGate> gate) { m_gate = std::move(gate); }

    // For measurement: called on the voice audio thread with each processed frame, the
    // time the device captured its first sample (as far as the read tells) and the time
    // it was handed to the SDK (steady clock, ns).
    std::function<void(const int16_t *frame, int64_t capturedNs, int64_t handedNs)> frameTaken;

Q_SIGNALS:
    void deviceOpened(const QAudioDevice &device);

private:
    void start(const QAudioDevice &device);
    void onReadyRead();
    void onDevicesChanged();
    void sendFrame(int16_t *frame, int64_t capturedNs);

    FfiClient *m_client;
    uint64_t m_sourceHandle;
    std::shared_ptr<Apm> m_apm;
    QString m_wantedId;
    QAudioDevice m_device;
    QMediaDevices *m_devices = nullptr;
    QAudioSource *m_source = nullptr;
    QPointer<QIODevice> m_io;
    std::vector<int16_t> m_pending;
    AudioSourceSlots<1, kMicSourceSlots> m_slots;
    bool m_loggedFirstFrame = false;
    std::shared_ptr<VoiceGate> m_gate;
};

} // namespace zarimok::livekit
