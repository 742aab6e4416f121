/*
 * Runs one turn of a Qt event loop on top of epoll_wait(). processEvents() sends posted events,
 * waits as long as waitMs() allows, turns the ready descriptors into (descriptor, type) pairs,
 * tells the notifiers found in m_watched and ends with the due timers. An eventfd sits in the same
 * epoll set, through which wakeUp() reaches a waiting loop. Registering and unregistering
 * notifiers keeps the kernel's set in step with m_watched by way of updateEpoll(). The notifier
 * table and the timer list carry no lock, so they belong to the loop's own thread; the wake and
 * interrupt flags are atomic.
 */
#include "EpollEventDispatcher.h"

#include "ServerLog.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace zarimok::server {

namespace {

// Room for the results of one wait, not a limit on sockets: with 300 descriptors ready, 256 come
// back now and the others on a later turn.
constexpr int readyMax = 256;

// What epoll reports that each kind of notifier answers to, as Qt's poll() dispatcher does.
constexpr uint32_t readyFor[3] = {
    EPOLLIN | EPOLLHUP | EPOLLERR,  // QSocketNotifier::Read
    EPOLLOUT | EPOLLHUP | EPOLLERR, // QSocketNotifier::Write
    EPOLLPRI | EPOLLHUP | EPOLLERR, // QSocketNotifier::Exception
};
// What is asked of epoll, indexed like readyFor. Hang-up and error are absent because epoll
// reports them unasked.
constexpr uint32_t wanted[3] = {EPOLLIN, EPOLLOUT, EPOLLPRI};

} // namespace

EpollEventDispatcher::EpollEventDispatcher(QObject *parent)
    : QAbstractEventDispatcher(parent)
    , m_epoll(::epoll_create1(EPOLL_CLOEXEC))
    , m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    // Whichever descriptor did open stays in its member for the destructor to close; isValid()
    // reports the failure.
    if (m_epoll < 0 || m_wakeFd < 0)
        return;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = m_wakeFd;
    if (::epoll_ctl(m_epoll, EPOLL_CTL_ADD, m_wakeFd, &event) != 0) {
        ::close(m_wakeFd);
        // Makes isValid() false and keeps the destructor from closing the descriptor a second
        // time.
        m_wakeFd = -1;
    }
}

EpollEventDispatcher::~EpollEventDispatcher()
{
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
    if (m_epoll >= 0)
        ::close(m_epoll);
}

bool EpollEventDispatcher::processEvents(QEventLoop::ProcessEventsFlags flags)
{
    m_interrupted = false;
    Q_EMIT awake();
    QCoreApplication::sendPostedEvents();
    // A posted event's handler may have called interrupt(); the turn then ends before it can
    // block.
    if (m_interrupted)
        return false;

    const int timeout = waitMs(flags);
    if (timeout != 0)
        Q_EMIT aboutToBlock();
    std::array<epoll_event, readyMax> ready;
    int count = ::epoll_wait(m_epoll, ready.data(), readyMax, timeout);
    if (count < 0)
        count = 0; // EINTR: a signal; the loop comes round again
    if (timeout != 0)
        Q_EMIT awake();

    int handled = 0;
    // Collected first: a notifier's slot may delete or add notifiers, so each is looked up
    // again just before it is told.
    std::vector<std::pair<int, int>> due;
    for (int i = 0; i < count; ++i) {
        const int fd = ready[size_t(i)].data.fd;
        if (fd == m_wakeFd) {
            m_wakePending = false;
            eventfd_t value = 0;
            ::eventfd_read(m_wakeFd, &value);
            continue;
        }
        // One descriptor can yield several pairs: EPOLLHUP alone matches all three masks, and the
        // lookup below drops the types that have no notifier.
        for (int type = 0; type < 3; ++type) {
            if (ready[size_t(i)].events & readyFor[type])
                due.emplace_back(fd, type);
        }
    }
    // Readiness passed over here is not lost: the registrations are level-triggered, so a
    // descriptor that is still ready is reported again by a later wait.
    if (!(flags & QEventLoop::ExcludeSocketNotifiers)) {
        for (const auto &[fd, type] : due) {
            const auto it = m_watched.constFind(fd);
            if (it == m_watched.cend() || !it->byType[type])
                continue;
            QEvent event(QEvent::SockAct);
            QCoreApplication::sendEvent(it->byType[type], &event);
            ++handled;
        }
    }
    if (!(flags & QEventLoop::X11ExcludeTimers))
        handled += activateTimers();
    return handled > 0;
}

// Gives epoll_wait() its timeout: 0 to look without blocking, -1 to sleep until a descriptor is
// ready, otherwise the milliseconds to the earliest timer.
int EpollEventDispatcher::waitMs(QEventLoop::ProcessEventsFlags flags) const
{
    if (!(flags & QEventLoop::WaitForMoreEvents) || m_interrupted)
        return 0;
    if (m_timers.empty())
        return -1;
    Clock::time_point next = m_timers.front().due;
    for (const Timer &timer : m_timers)
        next = std::min(next, timer.due);
    // Rounded up: with 0.4 ms left, a truncated 0 would spin the loop until the timer is due. An
    // overdue timer gives a negative value, which the clamp turns into 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(next - Clock::now()).count();
    return int(std::clamp<qint64>(left, 0, INT_MAX));
}

int EpollEventDispatcher::activateTimers()
{
    // Ids are gathered first because a handler can change m_timers and so invalidate its
    // iterators. One `now` serves the whole pass, and a timer with interval 0 fires once in it.
    const Clock::time_point now = Clock::now();
    std::vector<int> due;
    for (const Timer &timer : m_timers) {
        if (timer.due <= now)
            due.push_back(timer.id);
    }
    int fired = 0;
    for (const int id : due) {
        // An earlier timer's handler may have stopped this one.
        const auto it = std::find_if(m_timers.begin(), m_timers.end(),
                                     [id](const Timer &timer) { return timer.id == id; });
        if (it == m_timers.end())
            continue;
        const std::chrono::milliseconds interval(it->intervalMs);
        // Counted from the planned time, so small delays do not add up: interval 100, due at 1000
        // and run at 1030 gives 1100. Run at 1350, 1100 is past as well and the next turn becomes
        // 1450.
        it->due += interval;
        if (it->due <= now)
            it->due = now + interval; // late: skip the missed turns instead of firing them all
        // The new due time is set before the event goes out: the handler may erase the timer,
        // after which `it` must not be touched.
        QObject *object = it->object;
        QTimerEvent event(id);
        QCoreApplication::sendEvent(object, &event);
        ++fired;
    }
    return fired;
}

// Brings the kernel's registration of `fd` in line with `watched`, one mask standing for up to
// three notifiers. `known` picks the first attempt, modify or add; errno shows when the other one
// was needed.
void EpollEventDispatcher::updateEpoll(int fd, const Watched &watched, bool known)
{
    epoll_event event{};
    event.data.fd = fd;
    for (int type = 0; type < 3; ++type) {
        if (watched.byType[type])
            event.events |= wanted[type];
    }
    if (event.events == 0) {
        ::epoll_ctl(m_epoll, EPOLL_CTL_DEL, fd, nullptr); // may be closed already: no matter
        return;
    }
    // A descriptor closed and reused keeps no registration, whatever this side remembers.
    int result = ::epoll_ctl(m_epoll, known ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, fd, &event);
    if (result != 0 && errno == ENOENT)
        result = ::epoll_ctl(m_epoll, EPOLL_CTL_ADD, fd, &event);
    else if (result != 0 && errno == EEXIST)
        result = ::epoll_ctl(m_epoll, EPOLL_CTL_MOD, fd, &event);
    if (result != 0)
        qCWarning(lcServer) << "cannot watch descriptor" << fd << "errno" << errno;
}

void EpollEventDispatcher::registerSocketNotifier(QSocketNotifier *notifier)
{
    const int fd = int(notifier->socket());
    // Must be asked before operator[] below, which inserts an empty entry.
    const bool known = m_watched.contains(fd);
    Watched &watched = m_watched[fd];
    watched.byType[notifier->type()] = notifier;
    updateEpoll(fd, watched, known);
}

void EpollEventDispatcher::unregisterSocketNotifier(QSocketNotifier *notifier)
{
    const int fd = int(notifier->socket());
    const auto it = m_watched.find(fd);
    // Another notifier may hold the slot for this descriptor and type by now; its registration
    // stays.
    if (it == m_watched.end() || it->byType[notifier->type()] != notifier)
        return;
    it->byType[notifier->type()] = nullptr;
    updateEpoll(fd, *it, true);
    // The entry goes last, since updateEpoll() reads it through this iterator.
    if (!it->byType[0] && !it->byType[1] && !it->byType[2])
        m_watched.erase(it);
}

void EpollEventDispatcher::registerTimer(int timerId, qint64 interval, Qt::TimerType timerType,
                                         QObject *object)
{
    m_timers.push_back(
        {timerId, interval, timerType, object, Clock::now() + std::chrono::milliseconds(interval)});
}

bool EpollEventDispatcher::unregisterTimer(int timerId)
{
    const auto it = std::find_if(m_timers.begin(), m_timers.end(),
                                 [timerId](const Timer &timer) { return timer.id == timerId; });
    if (it == m_timers.end())
        return false;
    m_timers.erase(it);
    return true;
}

bool EpollEventDispatcher::unregisterTimers(QObject *object)
{
    const auto before = m_timers.size();
    std::erase_if(m_timers, [object](const Timer &timer) { return timer.object == object; });
    return m_timers.size() != before;
}

QList<QAbstractEventDispatcher::TimerInfo>
EpollEventDispatcher::registeredTimers(QObject *object) const
{
    QList<TimerInfo> timers;
    for (const Timer &timer : m_timers) {
        if (timer.object == object)
            timers.append({timer.id, int(timer.intervalMs), timer.type});
    }
    return timers;
}

int EpollEventDispatcher::remainingTime(int timerId)
{
    // Rounded up as in waitMs(); an overdue timer gives 0 and an unknown id -1.
    for (const Timer &timer : m_timers) {
        if (timer.id == timerId) {
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(timer.due - Clock::now());
            return int(std::max<qint64>(left.count(), 0));
        }
    }
    return -1;
}

void EpollEventDispatcher::wakeUp()
{
    if (!m_wakePending.exchange(true))
        ::eventfd_write(m_wakeFd, 1);
}

void EpollEventDispatcher::interrupt()
{
    // Reaches a turn that has not blocked yet: processEvents() returns early on the flag, or
    // waitMs() gives 0.
    m_interrupted = true;
    wakeUp();
}

void useEpollEventDispatcher()
{
    auto *dispatcher = new EpollEventDispatcher;
    if (!dispatcher->isValid()) {
        delete dispatcher;
        return; // Qt's own dispatcher does the same work, only slower with many sockets
    }
    // Qt takes ownership of the dispatcher here, hence no delete on this path.
    QCoreApplication::setEventDispatcher(dispatcher);
}

} // namespace zarimok::server
