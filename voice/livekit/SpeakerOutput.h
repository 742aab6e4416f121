#pragma once

#include <QAudioDevice>
#include <QAudioFormat>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QAudioSink;
class QIODevice;
class QMediaDevices;
class QTimer;

namespace zarimok::livekit {

class Apm;
class MixFrames;
class PlaybackMix;

// Plays the mix of every received track through one QAudioSink on the voice audio
// thread, pushing whole frames as the sink makes room; what it plays is also the echo canceller's
// reverse stream. A device that disappears is replaced by the system default without stopping.
class SpeakerOutput : public QObject
{
    Q_OBJECT
public:
    // Created and used on the voice audio thread.
    SpeakerOutput(std::shared_ptr<PlaybackMix> mix, std::shared_ptr<Apm> apm);
    ~SpeakerOutput() override;

    // The empty id selects the system default; so does an id that is gone.
    void open(const QString &deviceId);
    QAudioDevice device() const { return m_device; }
    // Bytes queued in the sink but not yet played.
    qsizetype bufferedBytes() const;
    QAudioFormat format() const { return m_format; }

Q_SIGNALS:
    void deviceOpened(const QAudioDevice &device);

private:
    void start(const QAudioDevice &device);
    void onDevicesChanged();
    void feed();

    std::shared_ptr<PlaybackMix> m_mix;
    std::shared_ptr<Apm> m_apm;
    QString m_wantedId;
    QAudioDevice m_device;
    QAudioFormat m_format;
    QMediaDevices *m_devices = nullptr;
    QTimer *m_feed = nullptr;
    QAudioSink *m_sink = nullptr;
    QIODevice *m_input = nullptr; // the sink's, for pushing frames
    std::unique_ptr<MixFrames> m_frames;
};

} // namespace zarimok::livekit
