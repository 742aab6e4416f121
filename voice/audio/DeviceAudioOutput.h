#pragma once

#include "AudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <memory>

namespace zarimok {

// An output that plays on a sound device through one QAudioSink. Rendering
// runs on the audio thread, which keeps the sink's short buffer topped up;
// connect() and the clock are safe to use from the UI thread. The clock
// counts the frames handed to the sink.
class DeviceAudioOutput : public AudioOutput
{
public:
    enum class State { Starting, Running, Suspended, Closed };

    // Opens the device asynchronously; a device that cannot play ends Closed.
    explicit DeviceAudioOutput(const QAudioDevice &device);
    ~DeviceAudioOutput() override; // closes

    double currentTime() const override;
    void connect(SoundChain chain) override;

    State state() const;
    // After this long without sound the output suspends itself (10 s unless
    // set); connecting a chain resumes it.
    void setIdleSuspendAfter(int milliseconds);
    // Asks a suspended sink to play again; returns at once.
    void resume();

    struct Core;

private:
    void close();

    QAudioFormat m_format;
    std::shared_ptr<Core> m_core;
};

} // namespace zarimok
