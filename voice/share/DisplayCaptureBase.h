#pragma once

#include "ConsumerSlot.h"
#include "DisplayCapture.h"

#include <functional>
#include <memory>

namespace zarimok {

class PulseMonitorCapture;

// What the desktop captures share: the consumer slot their threads deliver to, the
// system's sound, and started() once both the picture runs and the sound has settled.
class DisplayCaptureBase : public DisplayCapture
{
    Q_OBJECT

public:
    explicit DisplayCaptureBase(QObject *parent = nullptr);
    ~DisplayCaptureBase() override;

    void setConsumer(DisplayCaptureConsumer *consumer) final;
    bool hasVideo() const final { return m_running; }
    bool hasAudio() const final { return m_running && m_soundState == SoundState::Open; }
    DisplaySurface surface() const final { return m_surface; }
    bool leavesOutOwnSound() const final { return hasAudio(); }
    std::optional<std::chrono::microseconds> audioLatency() const final;

protected:
    ConsumerSlot &slot() { return m_slot; }
    quint64 generation() const { return m_generation; }
    bool isRunning() const { return m_running; }
    void setSurface(DisplaySurface surface) { m_surface = surface; }

    // A new start: what a previous one posted is dropped from here on.
    void beginAttempt();
    // Starts recording the system's sound; soundAvailabilityChanged() follows.
    void openSound();
    void dropSound();
    bool soundOpen() const { return m_soundState == SoundState::Open; }
    // The picture runs: started() now or once the sound has settled.
    void videoRunning();
    // Stops the sound and forgets the attempt; subclasses stop their own parts too.
    virtual void finish();
    // From any thread: runs `handler` on the UI thread unless the capture has since been
    // stopped or started again.
    void postIfCurrent(quint64 attempt, std::function<void()> handler);

    virtual void soundAvailabilityChanged(bool available) { Q_UNUSED(available); }

private:
    enum class SoundState { None, Pending, Open };

    void soundOpened(bool opened);
    void startedIfReady();

    ConsumerSlot m_slot;
    quint64 m_generation = 0;
    bool m_videoRunning = false;
    bool m_running = false;
    SoundState m_soundState = SoundState::None;
    DisplaySurface m_surface = DisplaySurface::Monitor;
    std::unique_ptr<PulseMonitorCapture> m_sound;
};

} // namespace zarimok
