/*
 * Runs one capture at a time and feeds it to the meter. start() opens the source, whose readyRead
 * leads to readAvailable() and on to the meter, which level() reads. stop() is the one teardown,
 * used by a restart, a failed start, a broken capture and the destructor; m_source being set is
 * what counts as running.
 */
#include "MicTest.h"

#include "VoiceSettingsLogging.h"

#include <QAudioSource>
#include <QMediaDevices>

namespace zarimok {
namespace {

constexpr qsizetype kReadBufferBytes = 8192;

// The listed input with this id; a null device when it is not listed.
QAudioDevice inputDevice(const QByteArray &deviceId)
{
    // The default is itself a null device when the system has no input, so the caller's isNull()
    // test covers both paths.
    if (deviceId.isEmpty())
        return QMediaDevices::defaultAudioInput();
    const QList<QAudioDevice> inputs = QMediaDevices::audioInputs();
    for (const QAudioDevice &device : inputs) {
        if (device.id() == deviceId)
            return device;
    }
    return {};
}

} // namespace

MicTest::MicTest(QObject *parent)
    : QObject(parent)
    , m_readBuffer(kReadBufferBytes, Qt::Uninitialized)
{
}

MicTest::~MicTest()
{
    stop();
}

bool MicTest::start(const QByteArray &deviceId)
{
    // Also empties the meter, so samples from the previous device do not count towards the new
    // level.
    stop();
    const QAudioDevice device = inputDevice(deviceId);
    if (device.isNull()) {
        qCInfo(lcVoiceSettings) << "microphone test: no input device" << deviceId;
        return false;
    }
    m_source = std::make_unique<QAudioSource>(device, device.preferredFormat());
    connect(m_source.get(), &QAudioSource::stateChanged, this, &MicTest::checkState);
    m_input = m_source->start();
    if (!m_input || m_source->error() != QAudio::NoError) {
        qCInfo(lcVoiceSettings) << "microphone test could not open" << device.description()
                                << m_source->error();
        stop();
        return false;
    }
    connect(m_input, &QIODevice::readyRead, this, &MicTest::readAvailable);
    return true;
}

void MicTest::stop()
{
    if (!m_source)
        return;
    // Disconnected before the source stops, because stopping changes its state and would otherwise
    // call checkState() in the middle of the teardown.
    m_source->disconnect(this);
    if (m_input)
        m_input->disconnect(this);
    m_source->stop();
    m_source.reset();
    // The source owns this device and has taken it along, so the pointer is only cleared, never
    // deleted.
    m_input = nullptr;
    m_meter.clear();
}

double MicTest::level() const
{
    return isRunning() ? m_meter.level() : 0.0;
}

void MicTest::readAvailable()
{
    const QAudioFormat format = m_source->format();
    // Zero for an invalid format, which would otherwise be a divisor below. With frames of 6
    // bytes, the 8192-byte buffer is used up to 8190.
    const qint64 frameBytes = format.bytesPerFrame();
    if (frameBytes <= 0)
        return;
    // Reads of whole frames keep the first channel where the meter looks for it.
    const qint64 capacity = m_readBuffer.size() / frameBytes * frameBytes;
    qint64 bytes = 0;
    // Reads until nothing is left (0) or the read fails (-1), so one signal drains everything that
    // has piled up.
    while ((bytes = m_input->read(m_readBuffer.data(), capacity)) > 0)
        m_meter.push(m_readBuffer.constData(), bytes, format);
}

void MicTest::checkState()
{
    // State changes without an error are ignored. The error is logged while the source still
    // exists, and stop() comes before the signal so that receivers find the test no longer
    // running.
    if (m_source && m_source->error() != QAudio::NoError) {
        qCInfo(lcVoiceSettings) << "microphone test capture failed:" << m_source->error();
        stop();
        Q_EMIT failed();
    }
}

bool probeMicrophone()
{
    const QAudioDevice device = QMediaDevices::defaultAudioInput();
    if (device.isNull())
        return false;
    QAudioSource probe(device, device.preferredFormat());
    // No samples are read; only whether the source opened without an error counts.
    probe.start();
    const bool opened = probe.error() == QAudio::NoError;
    probe.stop();
    return opened;
}

} // namespace zarimok
