/*
 * Paces the attempts to get back into a room with two timers, one for the pause before each
 * attempt and one for the window that ends them all.
 */
#include "session/RejoinSchedule.h"

#include <algorithm>

namespace zarimok {

RejoinSchedule::RejoinSchedule(std::unique_ptr<RetryTimer> pause,
                               std::unique_ptr<RetryTimer> window)
    : m_pause(pause ? std::move(pause) : makeRetryTimer())
    , m_window(window ? std::move(window) : makeRetryTimer())
{
}

void RejoinSchedule::begin(std::function<void()> expired)
{
    // A further loss within the window keeps both the deadline and the grown pause.
    if (m_open)
        return;
    m_open = true;
    m_nextDelay = firstDelay;
    m_window->start(giveUpAfter, [this, expired = std::move(expired)] {
        stop();
        expired();
    });
}

void RejoinSchedule::scheduleNext(std::function<void()> attempt)
{
    if (!m_open)
        return;
    const std::chrono::milliseconds delay = m_nextDelay;
    // From 800 ms with a limit of 8 s the pauses run 800, 1600, 3200, 6400, then 8000.
    m_nextDelay = std::min(m_nextDelay * 2, maxDelay);
    m_pause->start(delay, std::move(attempt));
}

void RejoinSchedule::stop()
{
    m_open = false;
    m_pause->stop();
    m_window->stop();
}

} // namespace zarimok
