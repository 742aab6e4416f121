#include "MicCapture.h"

#include "Apm.h"
#include "AudioDeviceChoice.h"
#include "FfiClient.h"
#include "LiveKitLogging.h"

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
    , m_slots(std::make_shared<std::array<Slot, kSlots>>())
{
    connect(m_devices, &QMediaDevices::audioInputsChanged, this, &MicCapture::onDevicesChanged);
}

MicCapture::~MicCapture()
{
    if (m_source)
        m_source->stop();
}

void MicCapture::open(const QString &deviceId)
{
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
    m_pending.clear();
    m_device = device;
    if (device.isNull()) {
        qCWarning(lcLiveKitAudio) << "no microphone to capture from";
        return;
    }
    m_source = new QAudioSource(device, voiceFormat(), this);
    m_source->setBufferSize(int(4 * kFrameSamples * sizeof(int16_t)));
    connect(m_source, &QAudioSource::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::StoppedState && m_source && m_source->error() != QAudio::NoError) {
            qCWarning(lcLiveKitAudio) << "microphone stopped:" << m_source->error()
                                      << "- using the default";
            QMetaObject::invokeMethod(this, [this] { start(QMediaDevices::defaultAudioInput()); },
                                      Qt::QueuedConnection);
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
    while (m_pending.size() - offset >= size_t(kFrameSamples)) {
        sendFrame(m_pending.data() + offset, readNs);
        offset += kFrameSamples;
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + ptrdiff_t(offset));
}

void MicCapture::sendFrame(int16_t *frame, int64_t readNs)
{
    // The SDK reads the samples after the request returns, until its completion
    // arrives: each frame waits in a slot of its own until then.
    auto slots = m_slots;
    Slot &slot = (*slots)[m_nextSlot];
    if (slot.busy.load(std::memory_order_acquire)) {
        qCDebug(lcLiveKitAudio) << "capture queue full; frame dropped";
        return;
    }
    m_nextSlot = (m_nextSlot + 1) % kSlots;
    std::copy(frame, frame + kFrameSamples, slot.samples.begin());
    m_apm->processCapture(slot.samples.data());
    if (!m_loggedFirstFrame) {
        m_loggedFirstFrame = true;
        qCDebug(lcLiveKitAudio) << "first captured frame, peak"
                                << *std::max_element(slot.samples.begin(), slot.samples.end());
    }

    const uint64_t asyncId = m_client->nextAsyncId();
    slot.busy.store(true, std::memory_order_release);
    m_client->expectCaptureDone(asyncId, [slots, &slot] {
        slot.busy.store(false, std::memory_order_release);
    });
    proto::FfiRequest request;
    auto *capture = request.mutable_capture_audio_frame();
    capture->set_source_handle(m_sourceHandle);
    capture->set_request_async_id(asyncId);
    auto *buffer = capture->mutable_buffer();
    buffer->set_data_ptr(reinterpret_cast<uint64_t>(slot.samples.data()));
    buffer->set_num_channels(1);
    buffer->set_sample_rate(kVoiceSampleRate);
    buffer->set_samples_per_channel(kFrameSamples);
    if (!m_client->request(request))
        slot.busy.store(false, std::memory_order_release);
    if (frameTaken)
        frameTaken(slot.samples.data(), readNs, nowNs());
}

} // namespace zarimok::livekit
