/*
 * Passes 10 ms voice frames through an SDK audio module by requests that carry its handle and the
 * frame's address. Captured and played frames go to the echo watch first, which decides whether
 * played frames reach the module and measures the delay it is told. The handle is atomic because
 * switching noise suppression swaps in a new module while audio may be flowing. A handle of 0
 * means no module, and process() then answers false.
 */
#include "Apm.h"

#include "FfiClient.h"
#include "LiveKitLogging.h"
#include "PlaybackMix.h"

#include <chrono>
#include <cstdlib>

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
    // Built before the current module is touched, so a failure leaves that one running. The
    // replaced module is only retired, then dropped at the next switch or by the destructor: after
    // going from A to B to C, A is gone and B is retired.
    const uint64_t next = create(on);
    if (next == 0)
        return;
    m_client->dropHandle(m_retired);
    m_retired = m_handle.exchange(next);
    // Makes the next measured delay go to the new module, even if it equals the last one sent.
    m_delaySet = -1;
}

void Apm::setStreamDelay(int milliseconds)
{
    const uint64_t handle = m_handle.load();
    if (handle == 0)
        return;
    proto::FfiRequest request;
    auto *delay = request.mutable_apm_set_stream_delay();
    delay->set_apm_handle(handle);
    delay->set_delay_ms(milliseconds);
    const auto response = m_client->request(request);
    if (!response || response->apm_set_stream_delay().has_error())
        qCDebug(lcLiveKitAudio) << "stream delay refused:" << m_client->lastSdkError();
}

namespace {

std::int64_t steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A new figure is handed on only when it moved this much: the measurement jitters by the
// output's own buffering.
constexpr int kDelayStepMs = 10;

} // namespace

bool Apm::processCapture(int16_t *frame)
{
    if (frame == nullptr)
        return false;
    // Must come before process(), which changes the frame in place: the watch matches the raw
    // microphone sound.
    m_echo.captured(frame, steadyNowNs());
    // A module's first figure is always sent, later ones only after a full step: with 60 sent, 69
    // is held back and 70 goes out.
    if (const std::optional<int> delay = m_echo.delayMs();
        delay && (m_delaySet < 0 || std::abs(*delay - m_delaySet.load()) >= kDelayStepMs)) {
        qCDebug(lcLiveKitAudio) << "echo comes back after" << *delay << "ms";
        setStreamDelay(*delay);
        m_delaySet = *delay;
    }
    return process(false, frame);
}

bool Apm::processPlayback(int16_t *frame)
{
    if (frame == nullptr)
        return false;
    // Recorded even while no echo path is known, since one can only be found by matching captures
    // against this history.
    m_echo.played(frame, steadyNowNs());
    // Without an echo path the canceller has nothing to take away, and given the played
    // sound anyway it holds the user's voice down whenever others start talking.
    if (!m_echo.echoPath())
        return true;
    return process(true, frame);
}

bool Apm::process(bool reverse, int16_t *frame)
{
    // Read once, so the whole request names one module even if setNoiseSuppression() swaps it
    // meanwhile.
    const uint64_t handle = m_handle.load();
    if (handle == 0 || frame == nullptr)
        return false;
    proto::FfiRequest request;
    const auto fill = [&](auto *r) {
        r->set_apm_handle(handle);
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
