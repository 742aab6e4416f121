#include "SpeakerOutput.h"

#include "Apm.h"
#include "AudioDeviceChoice.h"
#include "LiveKitLogging.h"
#include "PlaybackMix.h"

#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QTimer>
#include <cstring>

namespace zarimok::livekit {

namespace {
constexpr qint64 kSpeakerBufferUs = 30000;
// One wake per frame the sink plays: it tops up a whole frame each time, and the sink
// still holds two more against a wake that comes late. Waking twice as often kept the
// sink no fuller and cost a wake of this thread and of the sound server's each time.
constexpr int kFeedEveryMs = 1000 * kFrameSamples / kVoiceSampleRate;
} // namespace

// Renders the mix in whole 10 ms frames (the echo canceller takes nothing else), laid
// out for the sink's channel count.
class MixFrames
{
public:
    // Neither pointer is owned. SpeakerOutput holds both objects and declares them before its
    // MixFrames, so they are destroyed after it.
    MixFrames(PlaybackMix *mix, Apm *apm, int channels)
        : m_mix(mix)
        , m_apm(apm)
        , m_channels(channels)
    {
    }

    qsizetype frameBytes() const
    {
        return qsizetype(kFrameSamples) * m_channels * qsizetype(sizeof(int16_t));
    }

    QByteArray next()
    {
        int16_t mono[kFrameSamples];
        m_mix->render(mono, kFrameSamples);
        // The canceller gets a writable copy, so nothing it does to the buffer reaches the
        // speaker.
        int16_t reverse[kFrameSamples];
        std::memcpy(reverse, mono, sizeof(mono));
        if (m_apm)
            m_apm->processPlayback(reverse);
        QByteArray bytes(frameBytes(), Qt::Uninitialized);
        auto *out = reinterpret_cast<int16_t *>(bytes.data());
        for (int i = 0; i < kFrameSamples; ++i) {
            for (int c = 0; c < m_channels; ++c)
                out[i * m_channels + c] = mono[i];
        }
        return bytes;
    }

private:
    PlaybackMix *m_mix;
    Apm *m_apm;
    int m_channels;
};

SpeakerOutput::SpeakerOutput(std::shared_ptr<PlaybackMix> mix, std::shared_ptr<Apm> apm)
    : m_mix(std::move(mix))
    , m_apm(std::move(apm))
    , m_devices(new QMediaDevices(this))
    , m_feed(new QTimer(this))
{
    connect(m_devices, &QMediaDevices::audioOutputsChanged, this, &SpeakerOutput::onDevicesChanged);
    m_feed->setTimerType(Qt::PreciseTimer);
    m_feed->setInterval(kFeedEveryMs);
    connect(m_feed, &QTimer::timeout, this, &SpeakerOutput::feed);
    m_feed->start();
}

SpeakerOutput::~SpeakerOutput()
{
    // As a child object the sink is deleted only in the QObject destructor, after this class's own
    // members are gone, so it is stopped here.
    if (m_sink)
        m_sink->stop();
}

void SpeakerOutput::feed()
{
    if (!m_sink || !m_input || !m_frames)
        return;
    // Keep the sink's short buffer topped up with whole frames.
    while (m_sink->bytesFree() >= m_frames->frameBytes())
        m_input->write(m_frames->next());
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
    m_input = nullptr;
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
    m_frames = std::make_unique<MixFrames>(m_mix.get(), m_apm.get(), m_format.channelCount());
    m_sink = new QAudioSink(device, m_format, this);
    // Short enough for conversation, long enough to cover the feed timer waking late on
    // a busy machine; the mix keeps its own small margin against the network.
    m_sink->setBufferSize(int(m_format.bytesForDuration(kSpeakerBufferUs)));
    connect(m_sink, &QAudioSink::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::StoppedState && m_sink && m_sink->error() != QAudio::NoError) {
            qCWarning(lcLiveKitAudio)
                << "speaker stopped:" << m_sink->error() << "- using the default";
            QMetaObject::invokeMethod(
                this, [this] { start(QMediaDevices::defaultAudioOutput()); }, Qt::QueuedConnection);
        }
    });
    m_input = m_sink->start();
    feed();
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
