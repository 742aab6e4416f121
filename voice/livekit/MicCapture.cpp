/*
 * Carries microphone audio from a Qt audio source to the SDK. Opening a device, a change in the
 * device list and a capture error all lead to start, which replaces the source. Arriving bytes
 * collect in m_pending, are cut into whole frames and go through sendFrame, where gate, processing
 * and hand-over follow in that order. Nothing here is locked, so everything must stay on one
 * thread.
 */
#include "MicCapture.h"

#include "Apm.h"
#include "AudioDeviceChoice.h"
#include "FfiClient.h"
#include "LiveKitLogging.h"
#include "VoiceGate.h"

#include <QAudioSource>
#include <QMediaDevices>
#include <algorithm>
#include <chrono>

namespace zarimok::livekit {

namespace {

int64_t nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QAudioFormat voiceFormat()
{
    QAudioFormat format;
    format.setSampleRate(kVoiceSampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return format;
}

} // namespace

MicCapture::MicCapture(FfiClient *client, uint64_t sourceHandle, std::shared_ptr<Apm> apm)
    : m_client(client)
    , m_sourceHandle(sourceHandle)
    , m_apm(std::move(apm))
    , m_devices(new QMediaDevices(this))
{
    connect(m_devices, &QMediaDevices::audioInputsChanged, this, &MicCapture::onDevicesChanged);
}

MicCapture::~MicCapture()
{
    // As a child object the source would be deleted only after the members here are gone, so
    // capture ends now.
    if (m_source)
        m_source->stop();
}

void MicCapture::open(const QString &deviceId)
{
    // Remembered even if another device is chosen, so that onDevicesChanged returns to the wanted
    // one when it is plugged in again.
    m_wantedId = deviceId;
    start(chooseInput(deviceId));
}

void MicCapture::start(const QAudioDevice &device)
{
    if (m_source) {
        m_source->stop();
        m_source->deleteLater();
        m_source = nullptr;
    }
    // Leftover samples of the former device must not be joined to the first frame of the new one.
    m_pending.clear();
    m_device = device;
    if (device.isNull()) {
        qCWarning(lcLiveKitAudio) << "no microphone to capture from";
        return;
    }
    m_source = new QAudioSource(device, voiceFormat(), this);
    // The size is in bytes: 240 samples of two bytes make 480. It has to be set before the source
    // starts.
    m_source->setBufferSize(int(kCaptureBufferSamples * sizeof(int16_t)));
    connect(m_source, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::StoppedState && m_source && m_source->error() != QAudio::NoError) {
            qCWarning(lcLiveKitAudio)
                << "microphone stopped:" << m_source->error() << "- using the default";
            // Queued because start replaces m_source, which is still emitting this signal. An
            // ordinary stop reports no error and is not answered with a restart.
            QMetaObject::invokeMethod(
                this, [this] { start(QMediaDevices::defaultAudioInput()); }, Qt::QueuedConnection);
        }
    });
    m_io = m_source->start();
    if (m_io)
        connect(m_io, &QIODevice::readyRead, this, &MicCapture::onReadyRead);
    qCInfo(lcLiveKitAudio) << "capturing from" << device.description();
    Q_EMIT deviceOpened(device);
}

void MicCapture::onDevicesChanged()
{
    const QAudioDevice wanted = chooseInput(m_wantedId);
    if (wanted != m_device)
        start(wanted);
}

void MicCapture::onReadyRead()
{
    if (!m_io)
        return;
    const int64_t readNs = nowNs();
    const QByteArray bytes = m_io->readAll();
    const auto *samples = reinterpret_cast<const int16_t *>(bytes.constData());
    m_pending.insert(m_pending.end(), samples, samples + bytes.size() / int(sizeof(int16_t)));
    size_t offset = 0;
    // With 1000 samples pending, two frames go out, dated about 20.8 and 10.8 ms before the read,
    // and 40 samples wait for the next one.
    while (m_pending.size() - offset >= size_t(kFrameSamples)) {
        // The newest sample read was captured just now; each older one a sample period earlier.
        const int64_t capturedNs =
            readNs - int64_t(m_pending.size() - offset) * 1000000000 / kVoiceSampleRate;
        sendFrame(m_pending.data() + offset, capturedNs);
        offset += kFrameSamples;
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + ptrdiff_t(offset));
}

void MicCapture::sendFrame(int16_t *frame, int64_t capturedNs)
{
    // The slot comes first: a frame dropped for want of one reaches neither the gate nor the
    // processing.
    int16_t *samples = m_slots.next();
    if (!samples) {
        qCDebug(lcLiveKitAudio) << "capture queue full; frame dropped";
        return;
    }
    // The gate judges the raw frame. Processing runs even when it is closed, so its state follows
    // the input without gaps; silence is written afterwards.
    const bool gateOpen = !m_gate || m_gate->admit(frame, kFrameSamples);
    std::copy(frame, frame + kFrameSamples, samples);
    m_apm->processCapture(samples);
    if (!gateOpen)
        std::fill(samples, samples + kFrameSamples, int16_t(0));
    if (!m_loggedFirstFrame) {
        m_loggedFirstFrame = true;
        qCDebug(lcLiveKitAudio) << "first captured frame, peak"
                                << *std::max_element(samples, samples + kFrameSamples);
    }
    m_slots.send(m_client, m_sourceHandle);
    if (frameTaken)
        frameTaken(samples, capturedNs, nowNs());
}

} // namespace zarimok::livekit
