/*
 * Creates processing modules through SDK requests and runs frames through the current one in
 * place. Both audio directions share process(), which reads the module's handle from an atomic, so
 * the setting can change while audio runs. A replaced module is kept until the next change or the
 * destructor.
 */
#include "Apm.h"

#include "FfiClient.h"
#include "LiveKitLogging.h"
#include "PlaybackMix.h"

namespace zarimok::livekit {

Apm::Apm(FfiClient *client, bool noiseSuppression)
    : m_client(client)
{
    m_handle = create(noiseSuppression);
}

Apm::~Apm()
{
    m_client->dropHandle(m_handle.load());
    m_client->dropHandle(m_retired);
}

// Answers 0 on failure, which makes isValid() false and process() refuse frames.
uint64_t Apm::create(bool noiseSuppression)
{
    proto::FfiRequest request;
    auto *apm = request.mutable_new_apm();
    apm->set_echo_canceller_enabled(true);
    apm->set_gain_controller_enabled(true);
    apm->set_high_pass_filter_enabled(true);
    apm->set_noise_suppression_enabled(noiseSuppression);
    const auto response = m_client->request(request);
    if (!response || !response->has_new_apm()) {
        qCWarning(lcLiveKitAudio) << "audio processing unavailable:" << m_client->lastSdkError();
        return 0;
    }
    return response->new_apm().apm().handle().id();
}

void Apm::setNoiseSuppression(bool on)
{
    // Built before the swap, so a failed creation leaves the current module working.
    const uint64_t next = create(on);
    if (next == 0)
        return;
    // Only one replaced module is kept: going from module 1 to 2 to 3, the second change drops 1
    // and retires 2.
    m_client->dropHandle(m_retired);
    m_retired = m_handle.exchange(next);
}

bool Apm::processCapture(int16_t *frame)
{
    return process(false, frame);
}

bool Apm::processPlayback(int16_t *frame)
{
    return process(true, frame);
}

bool Apm::process(bool reverse, int16_t *frame)
{
    const uint64_t handle = m_handle.load();
    if (handle == 0 || frame == nullptr)
        return false;
    proto::FfiRequest request;
    const auto fill = [&](auto *r) {
        r->set_apm_handle(handle);
        // Only the address travels in the request, so the frame must stay alive during the call;
        // the size is in bytes, not samples.
        r->set_data_ptr(reinterpret_cast<uint64_t>(frame));
        r->set_size(kFrameSamples * sizeof(int16_t));
        r->set_sample_rate(kVoiceSampleRate);
        r->set_num_channels(1);
    };
    if (reverse)
        fill(request.mutable_apm_process_reverse_stream());
    else
        fill(request.mutable_apm_process_stream());
    const auto response = m_client->request(request);
    if (!response)
        return false;
    const bool failed = reverse ? response->apm_process_reverse_stream().has_error()
                                : response->apm_process_stream().has_error();
    return !failed;
}

} // namespace zarimok::livekit
