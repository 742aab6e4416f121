/*
 * Wraps a single-shot QTimer: start() stores the callback and arms the timer, the timeout takes
 * the callback out and runs it, and stop() disarms and forgets it. The thread needs a running
 * event loop, or nothing fires.
 */
#include "RetryTimer.h"

#include <QTimer>

namespace zarimok {

namespace {

class QtRetryTimer final : public RetryTimer
{
public:
    QtRetryTimer()
    {
        m_timer.setSingleShot(true);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Moved out first: the callback may start the timer again.
            std::function<void()> fire = std::exchange(m_fire, {});
            if (fire)
                fire();
        });
    }

    void start(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        // A second start() overwrites the waiting callback and restarts the timer, so the earlier
        // callback never runs.
        m_fire = std::move(fire);
        m_timer.start(delay);
    }

    void stop() override
    {
        m_timer.stop();
        m_fire = {};
    }

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

} // namespace

std::unique_ptr<RetryTimer> makeRetryTimer()
{
    return std::make_unique<QtRetryTimer>();
}

} // namespace zarimok
