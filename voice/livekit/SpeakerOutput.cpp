#include "SpeakerOutput.h"

#include "Apm.h"
#include "AudioDeviceChoice.h"
#include "LiveKitLogging.h"
#include "PlaybackMix.h"

#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <cstring>

namespace zarimok::livekit {

// The sink pulls from this device: each read renders the mix in whole 10 ms frames
// (the echo canceller takes nothing else) and keeps the part the sink did not take.
class MixDevice : public QIODevice
{
public:
    MixDevice(PlaybackMix *mix, Apm *apm, int channels, QObject *parent)
        : QIODevice(parent)
        , m_mix(mix)
        , m_apm(apm)
        , m_channels(channels)
    {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return 4096 + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 frameBytes = qint64(kFrameSamples) * m_channels * qint64(sizeof(int16_t));
        qint64 written = 0;
        while (written < maxSize) {
            if (m_left.isEmpty()) {
                if (maxSize - written < frameBytes && written > 0)
                    break;
                renderFrame();
            }
            const qint64 n = std::min<qint64>(maxSize - written, m_left.size());
            std::memcpy(data + written, m_left.constData(), size_t(n));
            m_left.remove(0, n);
            written += n;
        }
        return written;
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    void renderFrame()
    {
        int16_t mono[kFrameSamples];
        m_mix->render(mono, kFrameSamples);
        int16_t reverse[kFrameSamples];
        std::memcpy(reverse, mono, sizeof(mono));
        if (m_apm)
            m_apm->processPlayback(reverse);
        m_left.resize(qsizetype(kFrameSamples) * m_channels * qsizetype(sizeof(int16_t)));
        auto *out = reinterpret_cast<int16_t *>(m_left.data());
        for (int i = 0; i < kFrameSamples; ++i) {
            for (int c = 0; c < m_channels; ++c)
                out[i * m_channels + c] = mono[i];
        }
    }

    PlaybackMix *m_mix;
    Apm *m_apm;
    int m_channels;
    QByteArray m_left;
};

SpeakerOutput::SpeakerOutput(std::shared_ptr<PlaybackMix> mix, std::shared_ptr<Apm> apm)
    : m_mix(std::move(mix))
    , m_apm(std::move(apm))
    , m_devices(new QMediaDevices(this))
{
    connect(m_devices, &QMediaDevices::audioOutputsChanged, this, &SpeakerOutput::onDevicesChanged);
}

SpeakerOutput::~SpeakerOutput()
{
    if (m_sink)
        m_sink->stop();
}

void SpeakerOutput::open(const QString &deviceId)
{
    m_wantedId = deviceId;
    start(chooseOutput(deviceId));
}

qsizetype SpeakerOutput::bufferedBytes() const
{
    return m_sink ? m_sink->bufferSize() - m_sink->bytesFree() : 0;
}

void SpeakerOutput::start(const QAudioDevice &device)
{
    if (m_sink) {
        m_sink->stop();
        m_sink->deleteLater();
        m_sink = nullptr;
    }
    if (m_io) {
        m_io->deleteLater();
        m_io = nullptr;
    }
    m_device = device;
    if (device.isNull()) {
        qCWarning(lcLiveKitAudio) << "no speaker to play on";
        return;
    }
    m_format.setSampleRate(kVoiceSampleRate);
    m_format.setSampleFormat(QAudioFormat::Int16);
    m_format.setChannelCount(1);
    if (!device.isFormatSupported(m_format))
        m_format.setChannelCount(2);
    m_io = new MixDevice(m_mix.get(), m_apm.get(), m_format.channelCount(), this);
    m_sink = new QAudioSink(device, m_format, this);
    // Short enough for conversation, long enough for a busy machine.
    m_sink->setBufferSize(int(m_format.bytesForDuration(40000)));
    connect(m_sink, &QAudioSink::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::StoppedState && m_sink && m_sink->error() != QAudio::NoError) {
            qCWarning(lcLiveKitAudio) << "speaker stopped:" << m_sink->error() << "- using the default";
            QMetaObject::invokeMethod(this, [this] { start(QMediaDevices::defaultAudioOutput()); },
                                      Qt::QueuedConnection);
        }
    });
    m_sink->start(m_io);
    qCInfo(lcLiveKitAudio) << "playing on" << device.description();
    Q_EMIT deviceOpened(device);
}

void SpeakerOutput::onDevicesChanged()
{
    const QAudioDevice wanted = chooseOutput(m_wantedId);
    if (wanted != m_device)
        start(wanted);
}

} // namespace zarimok::livekit
