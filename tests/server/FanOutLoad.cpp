/*
 * Measures how fast the server spreads messages from one room to many WebSocket connections.
 * FanOutSession registers the users, puts them in a room and opens their sockets across several
 * threads; run then sends one round and waits until each connection has had each message or time
 * runs out. Threads share the session's State: send stamps a message and queues it to the sender's
 * thread, onText matches arrivals to the current Round by index, and run turns the stamps into
 * rates and latencies. Stamps are nanoseconds on one session clock, so they compare across
 * threads.
 */
#include "FanOutLoad.h"

#include "Percentile.h"
#include "ServerScenario.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTest>
#include <QThread>
#include <QWebSocket>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::test {

namespace {

// Marks the test's own messages. onText looks for it in the raw frame text, so it matches only
// where the letters arrive unescaped.
const QString messagePrefix = u"yayın #"_s;

QString frameText(const QJsonObject &frame)
{
    return QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
}

// Adds user and system time, for the whole process or the calling thread depending on `who`: 1 s
// 250000 µs and 0 s 500000 µs give 1.75.
double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Lifts the value to the candidate unless it is already as high. A failed exchange reloads `seen`,
// so if another thread stores 90 while this one tries 80, the loop stops and 90 stays.
void raiseTo(std::atomic<qint64> &value, qint64 candidate)
{
    qint64 seen = value.load(std::memory_order_relaxed);
    while (seen < candidate && !value.compare_exchange_weak(seen, candidate)) {
    }
}

// One thread with its own event loop; the sockets it owns live and die on it.
struct Loop
{
    QThread thread;
    // Lives on the thread, so work invoked on it runs there; it is also the parent of that
    // thread's sockets.
    QObject *context = nullptr;

    // Waits for the work to finish, so the work may capture the caller's locals by reference.
    // Calling it from the loop's own thread would deadlock.
    template <typename F> void runBlocking(F &&work)
    {
        QMetaObject::invokeMethod(context, std::forward<F>(work), Qt::BlockingQueuedConnection);
    }
};

struct Receiver
{
    QWebSocket *socket = nullptr;
    Loop *loop = nullptr;
    bool ready = false;
};

// The bookkeeping of one round; messages carry one index counted over the whole session, so
// a late frame of an earlier round is told apart and ignored.
struct Round
{
    FanOutRound plan;
    // Session-wide index of the round's first message; the arrays below use the index minus this.
    int base = 0;
    int senders = 1;
    std::vector<std::atomic<qint64>> sentAt;
    std::vector<std::atomic<qint64>> lastDeliveryAt;
    // How many connections have had each message; reaching the total is what releases the next one
    // in a paced round.
    std::vector<std::atomic<int>> deliveredCount;
    std::vector<std::vector<bool>> seen; // per receiver, touched only on its loop
    std::vector<int> lastIndex;          // per receiver, likewise
    std::atomic<qint64> deliveries{0};
    std::atomic<qint64> duplicates{0};
    std::atomic<qint64> outOfOrder{0};

    Round(const FanOutRound &round, int firstIndex, int receivers)
        : plan(round)
        , base(firstIndex)
        , sentAt(size_t(round.messages))
        , lastDeliveryAt(size_t(round.messages))
        , deliveredCount(size_t(round.messages))
        , seen(size_t(receivers), std::vector<bool>(size_t(round.messages), false))
        , lastIndex(size_t(receivers), -1)
    {
        // Atomics cannot be copied, so the vectors cannot be built with a fill value. -1 means not
        // yet sent or delivered, as 0 is a possible clock reading.
        for (auto &at : sentAt)
            at = -1;
        for (auto &at : lastDeliveryAt)
            at = -1;
    }
};

} // namespace

// Shared by the test thread, the loop threads and the pacer. Fields without an atomic are set
// before other threads need them, or belong to one thread at a time.
struct FanOutSession::State
{
    FanOutPlan plan;
    QString failure;
    QString room;
    int total = 0;
    // Grows by each round's message count and is not reset: after rounds of 100 and 50 messages
    // the next one starts at 150.
    int nextIndex = 0;
    QElapsedTimer clock;
    std::vector<std::unique_ptr<Loop>> loops;
    std::vector<Receiver> receivers;
    std::atomic<int> connected{0};
    std::atomic<int> identified{0};
    std::atomic<Round *> current{nullptr};
    std::vector<std::unique_ptr<Round>> rounds; // kept until the end for late frames

    // Called from the test thread, the pacer or a receiver's loop. With 4 connections, base 10 and
    // local 3, rotation picks connection 13 % 4 = 1; without it connection 0 sends everything.
    void send(Round &round, int local)
    {
        // Connection i belongs to user i % users, so rotating over the connections rotates over
        // the users and the gateways as well, and no one connection's frame rate sets the pace.
        const int sender = round.plan.rotateSenders ? (round.base + local) % total : 0;
        Receiver &from = receivers[size_t(sender)];
        const QString content = messagePrefix + QString::number(round.base + local);
        const QString text = frameText(
            {{u"op"_s, u"MESSAGE_CREATE"_s}, {u"channelId"_s, room}, {u"content"_s, content}});
        // Stamped before the frame is handed over, so the latency includes any wait in the
        // sender's loop and a delivery cannot find the stamp unset.
        round.sentAt[size_t(local)] = clock.nsecsElapsed();
        QWebSocket *socket = from.socket;
        // A socket may be used only on the thread it lives on, hence the detour through its loop.
        QMetaObject::invokeMethod(from.loop->context,
                                  [socket, text] { socket->sendTextMessage(text); });
    }

    // On the receiver's own loop.
    void onText(int i, const QString &text)
    {
        Receiver &r = receivers[size_t(i)];
        // A light look instead of a JSON parse, so the measuring side stays cheap next to the
        // server it measures.
        if (!r.ready) {
            if (text.contains(u"\"READY\""_s)) {
                r.ready = true;
                ++identified;
            }
            return;
        }
        // Pairs with the release store in run, so the Round is seen fully built.
        Round *round = current.load(std::memory_order_acquire);
        if (!round || !text.contains(u"\"MESSAGE_CREATE\""_s))
            return;
        const qsizetype at = text.indexOf(messagePrefix);
        if (at < 0)
            return;
        // The digits run from the prefix to the closing quote: "yayın #107" in a round with base
        // 100 is message 7. An earlier round's 97 becomes -3 and is dropped by the range check.
        const qsizetype start = at + messagePrefix.size();
        const qsizetype end = text.indexOf(u'"', start);
        bool ok = false;
        const int local = QStringView(text).sliced(start, end - start).toInt(&ok) - round->base;
        if (!ok || local < 0 || local >= round->plan.messages)
            return;
        std::vector<bool> &seen = round->seen[size_t(i)];
        // A repeat leaves before the delivery counters, so it cannot make up for a message that is
        // still absent.
        if (seen[size_t(local)]) {
            ++round->duplicates;
            return;
        }
        seen[size_t(local)] = true;
        int &lastIndex = round->lastIndex[size_t(i)];
        // Compared with the highest index so far: arrivals 0, 2, 1 count one message out of order,
        // and the mark stays at 2.
        if (local < lastIndex)
            ++round->outOfOrder;
        lastIndex = std::max(lastIndex, local);
        // Has to come before the delivery count goes up, since run reads these times once the
        // count is full.
        raiseTo(round->lastDeliveryAt[size_t(local)], clock.nsecsElapsed());
        ++round->deliveries;
        // The increment is atomic, so exactly one receiver sees the total and sends the next
        // message, on its own loop.
        if (++round->deliveredCount[size_t(local)] == total && round->plan.paced &&
            local + 1 < round->plan.messages)
            send(*round, local + 1);
    }

    void open(const QList<QUrl> &gatewayUrls, const QList<TestAccount> &accounts)
    {
        const int threads = std::max(1, plan.threads);
        for (int t = 0; t < threads; ++t) {
            auto loop = std::make_unique<Loop>();
            // Made without a parent, because Qt does not move an object that has one to another
            // thread.
            loop->context = new QObject;
            loop->context->moveToThread(&loop->thread);
            QObject::connect(&loop->thread, &QThread::finished, loop->context,
                             &QObject::deleteLater);
            loop->thread.start();
            loops.push_back(std::move(loop));
        }
        // Sized before any socket opens and not resized afterwards, as onText and send hold
        // references into it.
        receivers.resize(size_t(total));
        for (int i = 0; i < total; ++i)
            receivers[size_t(i)].loop = loops[size_t(i % threads)].get();
        for (int t = 0; t < threads; ++t) {
            Loop *loop = loops[size_t(t)].get();
            loop->runBlocking([this, t, threads, loop, &gatewayUrls, &accounts] {
                // Thread t takes every connection with i % threads == t, matching the loops
                // assigned above: with 3 threads, thread 1 opens 1, 4, 7 and so on.
                for (int i = t; i < total; i += threads) {
                    auto *socket =
                        new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, loop->context);
                    receivers[size_t(i)].socket = socket;
                    const QString token = accounts.at(i % plan.users).token;
                    QObject::connect(socket, &QWebSocket::connected, socket, [this, socket, token] {
                        ++connected;
                        socket->sendTextMessage(
                            frameText({{u"op"_s, u"IDENTIFY"_s}, {u"token"_s, token}}));
                    });
                    QObject::connect(socket, &QWebSocket::textMessageReceived, socket,
                                     [this, i](const QString &text) { onText(i, text); });
                    // Users and gateways are dealt out by the same index: with 3 users and 2
                    // gateways, connection 4 is user 1 on gateway 0.
                    socket->open(gatewayUrls.at(i % gatewayUrls.size()));
                }
            });
        }
    }
};

// Does the whole setup and blocks until every connection is identified or time runs out. Trouble
// is kept in `failure`, which makes run return at once, so callers should check it. A failed
// registration returns before any thread starts.
FanOutSession::FanOutSession(const QUrl &origin, const QList<QUrl> &gatewayUrls,
                             const FanOutPlan &plan)
    : d(std::make_unique<State>())
{
    d->plan = plan;
    d->clock.start();
    Scenario scenario{origin};
    QList<TestAccount> accounts;
    for (int i = 0; i < plan.users; ++i) {
        const TestAccount account = registerUser(origin, u"Yük %1"_s.arg(i));
        if (!account.isValid()) {
            d->failure = u"registration %1 failed"_s.arg(i);
            return;
        }
        accounts.append(account);
    }
    const QString channel = scenario.createChannel(accounts.first(), u"Kalabalık"_s);
    d->room = scenario.createRoom(accounts.first(), channel, u"genel"_s, u"TEXT"_s);
    const QString code = scenario.inviteCode(accounts.first(), channel);
    // Starts at 1 because the first account created the channel.
    for (qsizetype i = 1; i < accounts.size(); ++i)
        scenario.join(accounts.at(i), code);

    d->total = plan.users * plan.connectionsPerUser;
    d->open(gatewayUrls, accounts);
    if (!QTest::qWaitFor([&] { return d->identified == d->total; }, plan.timeoutMs)) {
        d->failure =
            u"only %1 of %2 connections identified (%3 connected)"_s.arg(d->identified.load())
                .arg(d->total)
                .arg(d->connected.load());
    }
}

FanOutSession::~FanOutSession()
{
    // Sockets must be deleted on their own thread while its loop still runs, so this comes before
    // quit. Waiting for each thread keeps State alive until no handler can use it.
    for (auto &loop : d->loops) {
        loop->runBlocking([&loop] {
            for (QWebSocket *socket : loop->context->findChildren<QWebSocket *>()) {
                socket->abort();
                delete socket;
            }
        });
        loop->thread.quit();
        loop->thread.wait();
    }
}

QString FanOutSession::failure() const
{
    return d->failure;
}

// Runs one round on the open connections and may be called again for further rounds. Blocks the
// test thread, but keeps its event loop turning while it waits.
FanOutResult FanOutSession::run(const FanOutRound &plan)
{
    FanOutResult result;
    result.connections = d->total;
    result.expectedDeliveries = qint64(d->total) * plan.messages;
    // Past this point there is at least one message, which the use of sentAt.front() below relies
    // on.
    if (!d->failure.isEmpty() || plan.messages <= 0) {
        result.failure = d->failure;
        return result;
    }
    d->rounds.push_back(std::make_unique<Round>(plan, d->nextIndex, d->total));
    d->nextIndex += plan.messages;
    Round &round = *d->rounds.back();
    // Published before the first send, as onText ignores messages while no round is set.
    d->current.store(&round, std::memory_order_release);

    std::vector<double> loopCpuBefore(d->loops.size());
    // RUSAGE_THREAD reports on the thread that asks, so each loop has to take its own reading.
    for (size_t t = 0; t < d->loops.size(); ++t)
        d->loops[t]->runBlocking([&, t] { loopCpuBefore[t] = cpuSeconds(RUSAGE_THREAD); });
    const double cpuBefore = cpuSeconds(RUSAGE_SELF);
    const qint64 wallBefore = d->clock.nsecsElapsed();

    std::thread pacer;
    if (plan.paced) {
        d->send(round, 0);
    } else if (plan.ratePerSecond > 0) {
        // Sent on schedule from a thread of its own, and timed from the schedule, so a slow
        // receiving side cannot quietly slow the offered load down.
        pacer = std::thread([this, &round, &plan] {
            const auto start = std::chrono::steady_clock::now();
            for (int m = 0; m < plan.messages; ++m) {
                // Each time is counted from the start, not from the previous send, so one late
                // message does not push back the rest: at 200 per second, message 3 is due at 15
                // ms.
                std::this_thread::sleep_until(
                    start + std::chrono::nanoseconds(qint64(double(m) * 1e9 / plan.ratePerSecond)));
                d->send(round, m);
            }
        });
    } else {
        for (int m = 0; m < plan.messages; ++m)
            d->send(round, m);
    }
    const bool complete = QTest::qWaitFor(
        [&] { return round.deliveries >= result.expectedDeliveries; }, plan.timeoutMs);
    // The pacer uses this call's `plan`, so it must finish before run returns. After a timeout
    // this still waits for the rest of its schedule.
    if (pacer.joinable())
        pacer.join();
    const qint64 wall = d->clock.nsecsElapsed() - wallBefore;
    // Processor time over elapsed time: 3 s spent in 2 s is 1.5 cores.
    result.clientCores = (cpuSeconds(RUSAGE_SELF) - cpuBefore) / (double(wall) / 1e9);
    for (size_t t = 0; t < d->loops.size(); ++t) {
        double spent = 0;
        d->loops[t]->runBlocking([&] { spent = cpuSeconds(RUSAGE_THREAD) - loopCpuBefore[t]; });
        // A share close to 1 means that one loop thread was busy almost throughout, so the
        // receiving side may have limited the result.
        result.busiestLoopShare = std::max(result.busiestLoopShare, spent / (double(wall) / 1e9));
    }

    result.deliveries = round.deliveries;
    result.duplicates = round.duplicates;
    result.outOfOrder = round.outOfOrder;
    if (!complete) {
        result.failure =
            u"%1 of %2 deliveries arrived"_s.arg(result.deliveries).arg(result.expectedDeliveries);
    }
    qint64 last = -1;
    for (const auto &at : round.lastDeliveryAt)
        last = std::max(last, at.load());
    // From the first send to the last arrival. With no arrivals `last` is -1 and this is negative,
    // which the rate methods answer with 0.
    result.seconds = double(last - round.sentAt.front()) / 1e9;
    for (int m = 0; m < plan.messages; ++m) {
        // Latency runs to the last connection reached, even if others did not get the message; one
        // that reached nobody is left out.
        const qint64 delivered = round.lastDeliveryAt[size_t(m)];
        if (delivered >= 0)
            result.latenciesMs.append(double(delivered - round.sentAt[size_t(m)]) / 1e6);
    }
    return result;
}

// Counts messages that reached at least one connection, since those have a latency entry.
double FanOutResult::messagesPerSecond() const
{
    return seconds > 0 ? latenciesMs.size() / seconds : 0;
}

double FanOutResult::deliveriesPerSecond() const
{
    return seconds > 0 ? double(deliveries) / seconds : 0;
}

double FanOutResult::percentileMs(double p) const
{
    return percentileOf(latenciesMs, p);
}

FanOutResult runFanOut(const QUrl &origin, const QUrl &gatewayUrl, const FanOutPlan &plan)
{
    return runFanOut(origin, QList<QUrl>{gatewayUrl}, plan);
}

// Opens a session for a single round and closes it on return. Round settings not copied from the
// plan here keep FanOutRound's defaults.
FanOutResult runFanOut(const QUrl &origin, const QList<QUrl> &gatewayUrls, const FanOutPlan &plan)
{
    FanOutSession session(origin, gatewayUrls, plan);
    FanOutRound round;
    round.messages = plan.messages;
    round.timeoutMs = plan.timeoutMs;
    round.paced = plan.paced;
    FanOutResult result = session.run(round);
    if (result.failure.isEmpty() && !session.failure().isEmpty())
        result.failure = session.failure();
    return result;
}

} // namespace zarimok::test
