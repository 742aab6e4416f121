#pragma once

#include <QAbstractEventDispatcher>
#include <QHash>
#include <atomic>
#include <chrono>
#include <vector>

namespace zarimok::server {

// The server's main event loop on epoll. Qt's own dispatchers poll() every socket on every
// turn of the loop, so with thousands of gateway connections each turn costs thousands of
// socket checks in the kernel, whatever little woke it; epoll hands over only the sockets that
// are ready. Socket notifiers, timers, posted events and wake-ups behave as Qt's do.
class EpollEventDispatcher : public QAbstractEventDispatcher
{
    Q_OBJECT

public:
    explicit EpollEventDispatcher(QObject *parent = nullptr);
    ~EpollEventDispatcher() override;

    bool isValid() const { return m_epoll >= 0 && m_wakeFd >= 0; }

    bool processEvents(QEventLoop::ProcessEventsFlags flags) override;
    void registerSocketNotifier(QSocketNotifier *notifier) override;
    void unregisterSocketNotifier(QSocketNotifier *notifier) override;
    void registerTimer(int timerId, qint64 interval, Qt::TimerType timerType,
                       QObject *object) override;
    bool unregisterTimer(int timerId) override;
    bool unregisterTimers(QObject *object) override;
    QList<TimerInfo> registeredTimers(QObject *object) const override;
    int remainingTime(int timerId) override;
    void wakeUp() override;
    void interrupt() override;

private:
    using Clock = std::chrono::steady_clock;
    struct Timer
    {
        int id;
        qint64 intervalMs;
        Qt::TimerType type;
        QObject *object;
        Clock::time_point due;
    };
    // The notifiers of one descriptor, by QSocketNotifier::Type.
    struct Watched
    {
        QSocketNotifier *byType[3] = {nullptr, nullptr, nullptr};
    };

    void updateEpoll(int fd, const Watched &watched, bool known);
    int waitMs(QEventLoop::ProcessEventsFlags flags) const;
    int activateSockets(int ready);
    int activateTimers();

    int m_epoll = -1;
    int m_wakeFd = -1;
    std::atomic<bool> m_wakePending{false};
    std::atomic<bool> m_interrupted{false};
    QHash<int, Watched> m_watched;
    std::vector<Timer> m_timers;
};

// Makes every event loop the main thread starts from now on run on epoll; call before the
// QCoreApplication is made. Other threads keep Qt's dispatcher.
void useEpollEventDispatcher();

} // namespace zarimok::server
