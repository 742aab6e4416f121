#include "DeviceAudioOutput.h"

#include "AudioThread.h"

#include <QAudioSink>
#include <QIODevice>
#include <QLoggingCategory>
#include <QMutex>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstring>

Q_LOGGING_CATEGORY(lcAudioOutput, "zarimok.voice.audio", QtInfoMsg)

namespace zarimok {
namespace {

// The sink is fed in push mode from a fast timer that tops its buffer up:
// Qt 6.4's PulseAudio sink in pull mode reads whole 20 ms periods and stalls
// when its buffer is small enough for a prompt cue (the server waits for a
// pre-buffer that one period does not fill). A cue starts after about the
// buffer's length.
constexpr int kSinkBufferMs = 30;
constexpr int kFeedIntervalMs = 5;

void writeFrames(std::span<const float> mono, const QAudioFormat &format, char *out)
{
    const int channels = format.channelCount();
    const int bytes = format.bytesPerSample();
    for (float sample : mono) {
        const float clipped = std::clamp(sample, -1.0f, 1.0f);
        for (int c = 0; c < channels; ++c, out += bytes) {
            switch (format.sampleFormat()) {
            case QAudioFormat::UInt8: {
                const auto v = quint8(std::lround(clipped * 127.0f) + 128);
                std::memcpy(out, &v, sizeof v);
                break;
            }
            case QAudioFormat::Int16: {
                const auto v = qint16(std::lround(clipped * 32767.0f));
                std::memcpy(out, &v, sizeof v);
                break;
            }
            case QAudioFormat::Int32: {
                const auto v = qint32(std::llround(double(clipped) * 2147483647.0));
                std::memcpy(out, &v, sizeof v);
                break;
            }
            case QAudioFormat::Float:
                std::memcpy(out, &clipped, sizeof clipped);
                break;
            default:
                std::memset(out, 0, size_t(bytes));
                break;
            }
        }
    }
}

} // namespace

struct DeviceAudioOutput::Core
{
    explicit Core(int sampleRate)
        : graph(sampleRate)
    {
    }

    AudioGraph graph;
    std::atomic<qint64> renderedFrames{0};
    std::atomic<State> state{State::Starting};
    std::atomic<int> idleSuspendMs{10000};

    // The worker on the audio thread, cleared by the worker as it goes, so
    // commands are never posted to a deleted object.
    QMutex workerMutex;
    QObject *worker = nullptr;

    template <typename F> void post(F &&command)
    {
        const QMutexLocker lock(&workerMutex);
        if (worker)
            QMetaObject::invokeMethod(worker, std::forward<F>(command), Qt::QueuedConnection);
    }
};

namespace {

// Owns the sink on the audio thread.
class SinkWorker : public QObject
{
public:
    SinkWorker(std::shared_ptr<DeviceAudioOutput::Core> core, QAudioDevice device,
               QAudioFormat format)
        : m_core(std::move(core))
        , m_device(std::move(device))
        , m_format(format)
    {
    }

    ~SinkWorker() override
    {
        {
            const QMutexLocker lock(&m_core->workerMutex);
            m_core->worker = nullptr;
        }
        if (m_sink)
            m_sink->stop();
        m_core->state = DeviceAudioOutput::State::Closed;
    }

    void start()
    {
        setParent(audioThreadRoot());
        m_sink = new QAudioSink(m_device, m_format, this);
        m_sink->setBufferSize(m_format.bytesForDuration(kSinkBufferMs * 1000));
        QObject::connect(m_sink, &QAudioSink::stateChanged, this, [this](QAudio::State state) {
            if (state == QAudio::StoppedState && m_sink->error() != QAudio::NoError) {
                qCInfo(lcAudioOutput)
                    << "audio output stopped:" << m_sink->error() << m_device.description();
                m_core->state = DeviceAudioOutput::State::Closed;
            } else if (state == QAudio::SuspendedState) {
                m_core->state = DeviceAudioOutput::State::Suspended;
            } else if (state == QAudio::ActiveState || state == QAudio::IdleState) {
                m_core->state = DeviceAudioOutput::State::Running;
            }
        });
        m_input = m_sink->start();
        if (!m_input || m_sink->error() != QAudio::NoError ||
            m_sink->state() == QAudio::StoppedState) {
            qCInfo(lcAudioOutput) << "audio output could not start:" << m_sink->error()
                                  << m_device.description();
            m_core->state = DeviceAudioOutput::State::Closed;
            return;
        }
        if (m_core->state == DeviceAudioOutput::State::Starting)
            m_core->state = DeviceAudioOutput::State::Running;
        m_feed = new QTimer(this);
        m_feed->setTimerType(Qt::PreciseTimer);
        m_feed->setInterval(kFeedIntervalMs);
        QObject::connect(m_feed, &QTimer::timeout, this, [this] { feed(); });
        m_feed->start();
        feed();
    }

    // Renders as many frames as the sink has room for.
    void feed()
    {
        if (!m_input || m_sink->state() == QAudio::StoppedState ||
            m_sink->state() == QAudio::SuspendedState)
            return;
        const int bytesPerFrame = m_format.bytesPerFrame();
        const qint64 frames = bytesPerFrame > 0 ? m_sink->bytesFree() / bytesPerFrame : 0;
        if (frames <= 0)
            return;
        m_mono.resize(size_t(frames));
        m_bytes.resize(frames * bytesPerFrame);
        const qint64 first = m_core->renderedFrames.load();
        m_core->graph.render(first, m_mono);
        writeFrames(m_mono, m_format, m_bytes.data());
        const qint64 written = m_input->write(m_bytes);
        const qint64 rendered = first + std::max<qint64>(0, written) / bytesPerFrame;
        m_core->renderedFrames.store(rendered);
        suspendWhenIdle(rendered);
    }

    void resume()
    {
        if (!m_sink || !m_feed || m_sink->state() == QAudio::StoppedState)
            return;
        if (m_sink->state() == QAudio::SuspendedState)
            m_sink->resume();
        m_core->state = DeviceAudioOutput::State::Running;
        m_silentSince = -1;
        if (!m_feed->isActive()) {
            m_feed->start();
            feed();
        }
    }

    void suspend()
    {
        if (!m_sink || !m_feed || m_sink->state() == QAudio::StoppedState)
            return;
        // Marked first: a chain connected from now on asks for a resume.
        m_core->state = DeviceAudioOutput::State::Suspended;
        m_feed->stop();
        m_sink->suspend();
    }

private:
    // A long silence releases the device's clock and the feeding timer; the
    // next chain resumes the output where its clock stopped.
    void suspendWhenIdle(qint64 rendered)
    {
        if (!m_core->graph.isSilentFrom(rendered)) {
            m_silentSince = -1;
            return;
        }
        if (m_silentSince < 0) {
            m_silentSince = rendered;
            return;
        }
        const qint64 idleFrames =
            qint64(m_core->idleSuspendMs.load()) * m_format.sampleRate() / 1000;
        if (rendered - m_silentSince < idleFrames)
            return;
        suspend();
        // A chain that came while the state still said running asked for nothing.
        if (!m_core->graph.isSilentFrom(rendered))
            resume();
    }

    std::shared_ptr<DeviceAudioOutput::Core> m_core;
    qint64 m_silentSince = -1; // frame from which nothing has sounded
    QAudioDevice m_device;
    QAudioFormat m_format;
    QAudioSink *m_sink = nullptr;
    QIODevice *m_input = nullptr; // the sink's, for pushing frames
    QTimer *m_feed = nullptr;
    std::vector<float> m_mono;
    QByteArray m_bytes;
};

// 16-bit at the device's own rate and channel count (mono or stereo), or the device's
// preferred format.
QAudioFormat renderFormatFor(const QAudioDevice &device)
{
    const QAudioFormat preferred = device.preferredFormat();
    QAudioFormat format;
    format.setSampleRate(preferred.sampleRate() > 0 ? preferred.sampleRate() : 48000);
    format.setChannelCount(std::clamp(preferred.channelCount(), 1, 2));
    format.setSampleFormat(QAudioFormat::Int16);
    if (device.isNull() || device.isFormatSupported(format) || !preferred.isValid())
        return format;
    return preferred;
}

} // namespace

DeviceAudioOutput::DeviceAudioOutput(const QAudioDevice &device)
    : m_format(renderFormatFor(device))
    , m_core(std::make_shared<Core>(m_format.sampleRate()))
{
    if (device.isNull()) {
        m_core->state = State::Closed;
        return;
    }
    auto *worker = new SinkWorker(m_core, device, m_format);
    worker->moveToThread(audioThread());
    {
        const QMutexLocker lock(&m_core->workerMutex);
        m_core->worker = worker;
    }
    m_core->post([worker] { worker->start(); });
}

DeviceAudioOutput::~DeviceAudioOutput()
{
    close();
}

double DeviceAudioOutput::currentTime() const
{
    return double(m_core->renderedFrames.load()) / m_format.sampleRate();
}

void DeviceAudioOutput::connect(SoundChain chain)
{
    if (m_core->state == State::Closed)
        return;
    m_core->graph.connect(std::move(chain));
    if (m_core->state == State::Suspended)
        resume();
}

void DeviceAudioOutput::setIdleSuspendAfter(int milliseconds)
{
    m_core->idleSuspendMs = milliseconds;
}

DeviceAudioOutput::State DeviceAudioOutput::state() const
{
    return m_core->state;
}

void DeviceAudioOutput::resume()
{
    m_core->post([core = m_core] {
        if (auto *w = static_cast<SinkWorker *>(core->worker))
            w->resume();
    });
}

// Stops and releases the sink; the output cannot play again.
void DeviceAudioOutput::close()
{
    m_core->state = State::Closed;
    // Commands run on the worker's own thread, where it reads its pointer safely.
    m_core->post([core = m_core] {
        if (core->worker)
            core->worker->deleteLater();
    });
}

} // namespace zarimok
