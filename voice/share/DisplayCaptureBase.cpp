/*
 * Combines picture and sound into one started() signal per attempt. videoRunning() and
 * soundOpened() report in either order, and startedIfReady() waits for both; failed sound counts
 * as settled. Callbacks carry the generation they were made under, so finish() or a new attempt
 * invalidates them.
 */
#include "DisplayCaptureBase.h"

#include "PulseMonitorCapture.h"
#include "ShareCaptureLog.h"

namespace zarimok {

DisplayCaptureBase::DisplayCaptureBase(QObject *parent)
    : DisplayCapture(parent)
{
}

DisplayCaptureBase::~DisplayCaptureBase() = default;

void DisplayCaptureBase::setConsumer(DisplayCaptureConsumer *consumer)
{
    m_slot.set(consumer);
}

std::optional<std::chrono::microseconds> DisplayCaptureBase::audioLatency() const
{
    return hasAudio() ? m_sound->latency() : std::nullopt;
}

void DisplayCaptureBase::beginAttempt()
{
    ++m_generation;
    m_videoRunning = false;
    m_running = false;
}

// Always queued, even from the UI thread, so soundOpened() can destroy the sound object without
// still being inside its callback. A handler posted under generation 3 is dropped once
// beginAttempt() has moved to 4.
void DisplayCaptureBase::postIfCurrent(quint64 attempt, std::function<void()> handler)
{
    QMetaObject::invokeMethod(
        this,
        [this, attempt, handler = std::move(handler)] {
            if (attempt == m_generation)
                handler();
        },
        Qt::QueuedConnection);
}

// Call after beginAttempt(): the callback keeps the current generation, and a later bump would
// discard the answer and leave the sound Pending.
void DisplayCaptureBase::openSound()
{
    m_soundState = SoundState::Pending;
    m_sound = std::make_unique<PulseMonitorCapture>(m_slot, [this, attempt = m_generation](bool opened) {
        postIfCurrent(attempt, [this, opened] { soundOpened(opened); });
    });
    m_sound->open();
}

void DisplayCaptureBase::dropSound()
{
    m_sound.reset();
    m_soundState = SoundState::None;
}

void DisplayCaptureBase::soundOpened(bool opened)
{
    if (opened)
        m_soundState = SoundState::Open;
    else
        dropSound();
    soundAvailabilityChanged(opened);
    startedIfReady();
}

void DisplayCaptureBase::videoRunning()
{
    m_videoRunning = true;
    startedIfReady();
}

void DisplayCaptureBase::startedIfReady()
{
    if (m_running || !m_videoRunning || m_soundState == SoundState::Pending)
        return;
    if (m_sound)
        m_sound->setDelivering(true);
    m_running = true;
    qCInfo(lcShareCapture) << "share started" << (soundOpen() ? "with" : "without") << "the system's sound";
    Q_EMIT started();
}

void DisplayCaptureBase::finish()
{
    beginAttempt();
    dropSound();
}

} // namespace zarimok
