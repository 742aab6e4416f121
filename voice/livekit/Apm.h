#pragma once

#include "EchoPathWatch.h"

#include <atomic>
#include <cstdint>

namespace zarimok::livekit {

class FfiClient;

// The SDK's audio processing module: echo cancellation (fed with what we play as
// its reverse stream while the microphone hears it, see EchoPathWatch.h), noise
// suppression as the user prefers, gain control and a high-pass filter, on 10 ms mono
// 48 kHz frames in place. The capture thread calls processCapture, the playback thread
// processPlayback.
class Apm
{
public:
    Apm(FfiClient *client, bool noiseSuppression);
    ~Apm();

    bool isValid() const { return m_handle.load() != 0; }
    // Builds a module with the new setting; the old one stays valid until the end,
    // since the audio threads may be using it at this moment.
    void setNoiseSuppression(bool on);

    // Exactly one 10 ms frame; answers false when the module refused it.
    bool processCapture(int16_t *frame);
    bool processPlayback(int16_t *frame);

private:
    uint64_t create(bool noiseSuppression);
    bool process(bool reverse, int16_t *frame);
    // How long after processPlayback() a sound comes back to processCapture() through
    // the speaker, the room and the microphone, as measured.
    void setStreamDelay(int milliseconds);

    FfiClient *m_client;
    std::atomic<uint64_t> m_handle{0};
    uint64_t m_retired = 0;
    EchoPathWatch m_echo;
    // The delay the module was last given; a new module has been given none.
    std::atomic<int> m_delaySet{-1};
};

} // namespace zarimok::livekit
