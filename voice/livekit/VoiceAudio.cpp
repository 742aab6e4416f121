/*
 * Builds the sound path of a room and takes it down in order. The capture and speaker objects live
 * on a separate thread and are opened by calls queued to it, while the noise suppression switch
 * and the mix inputs are reached directly from the caller's thread. The processing module and the
 * mix are shared, so both sides hold them alive.
 */
#include "VoiceAudio.h"

#include "Apm.h"
#include "FfiClient.h"
#include "LiveKitLogging.h"
#include "MicCapture.h"
#include "PlaybackMix.h"
#include "SpeakerOutput.h"
#include "VoiceGate.h"

#include <QThread>

namespace zarimok::livekit {

namespace {

// A refusal gives 0 and construction carries on: the speaker side depends on the mix and the
// processing module, not on this source.
uint64_t newAudioSource(FfiClient *client)
{
    proto::FfiRequest request;
    auto *source = request.mutable_new_audio_source();
    source->set_type(proto::AUDIO_SOURCE_NATIVE);
    source->set_sample_rate(kVoiceSampleRate);
    source->set_num_channels(1);
    // The source's queue is sound waiting to be sent: just enough for a device that hands
    // over two frames at once.
    source->set_queue_size_ms(kSourceQueueMs);
    // Processing happens in our own module before the frames reach the source.
    auto *options = source->mutable_options();
    options->set_echo_cancellation(false);
    options->set_noise_suppression(false);
    options->set_auto_gain_control(false);
    const auto response = client->request(request);
    if (!response || !response->has_new_audio_source()) {
        qCWarning(lcLiveKitAudio) << "audio source refused:" << client->lastSdkError();
        return 0;
    }
    return response->new_audio_source().source().handle().id();
}

} // namespace

VoiceAudio::VoiceAudio(FfiClient *client, bool noiseSuppression, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_sourceHandle(newAudioSource(client))
    , m_apm(std::make_shared<Apm>(client, noiseSuppression))
    , m_mix(std::make_shared<PlaybackMix>())
    , m_gate(std::make_shared<VoiceGate>())
    , m_thread(new QThread)
{
    m_thread->setObjectName(QStringLiteral("voice audio"));
    m_thread->start(QThread::TimeCriticalPriority);
    m_capture = new MicCapture(client, m_sourceHandle, m_apm);
    m_capture->setGate(m_gate);
    m_speaker = new SpeakerOutput(m_mix, m_apm);
    // Both are made without a parent, since Qt refuses to move an object that has one. Their child
    // objects, such as the speaker's feed timer, move along with them.
    m_capture->moveToThread(m_thread);
    m_speaker->moveToThread(m_thread);
}

VoiceAudio::~VoiceAudio()
{
    // The devices stop on their own thread before it ends.
    QMetaObject::invokeMethod(
        m_capture, [c = m_capture] { delete c; }, Qt::BlockingQueuedConnection);
    // Blocking calls need the thread's event loop, so both deletions come before quit().
    // Destroying this object on the voice thread itself would deadlock.
    QMetaObject::invokeMethod(
        m_speaker, [s = m_speaker] { delete s; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    // Dropped last, once the capture that was given this handle is gone.
    m_client->dropHandle(m_sourceHandle);
}

void VoiceAudio::openMicrophone(const QString &deviceId)
{
    // The call is queued and runs after this method returns, so the lambda keeps its own copy of
    // the id.
    QMetaObject::invokeMethod(m_capture, [c = m_capture, deviceId] { c->open(deviceId); });
}

void VoiceAudio::openSpeaker(const QString &deviceId)
{
    QMetaObject::invokeMethod(m_speaker, [s = m_speaker, deviceId] { s->open(deviceId); });
}

void VoiceAudio::setNoiseSuppression(bool on)
{
    m_apm->setNoiseSuppression(on);
}

std::shared_ptr<MixInput> VoiceAudio::addInput()
{
    return m_mix->addInput();
}

void VoiceAudio::removeInput(const std::shared_ptr<MixInput> &input)
{
    m_mix->removeInput(input);
}

} // namespace zarimok::livekit
