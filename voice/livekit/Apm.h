#pragma once

#include <atomic>
#include <cstdint>

namespace zarimok::livekit {

class FfiClient;

// The SDK's audio processing module: echo cancellation (fed with what we play as
// its reverse stream), noise suppression as the user prefers, gain control and a
// high-pass filter, on 10 ms mono 48 kHz frames in place. The capture thread calls
// processCapture, the playback thread processPlayback.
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

    FfiClient *m_client;
    std::atomic<uint64_t> m_handle{0};
    uint64_t m_retired = 0;
};

} // namespace zarimok::livekit
