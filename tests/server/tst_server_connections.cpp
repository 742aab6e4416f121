// The server's count of open connections, under a low open-file limit: every way a connection
// ends gives its place back, so tens of thousands of short connections leave the server as
// able to serve as it started, in connections, descriptors and memory.
#include "ConnectionChurn.h"
#include "GatewayProbe.h"
#include "RestCall.h"
#include "ServerProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpSocket>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <vector>

using namespace Qt::Literals::StringLiterals;
using namespace zarimok::test;

namespace {

// The server inherits it from this process; it keeps 64 of them for itself.
constexpr rlim_t fileLimit = 1024;
// Half of them upgraded to the gateway: 50,000 gateway connections, fifty times what the
// server can hold at once, and as many REST requests and refused upgrades.
constexpr int churnTotal = 100'000;
constexpr int churnConcurrent = 400;
// Close to the most the server takes at once under `fileLimit`.
constexpr int finalConcurrent = 900;
// Connections the server itself must end: silent ones, and ones that stop mid-request.
constexpr int stalledEach = 100;

qint64 residentBytes(qint64 pid)
{
    QFile status(u"/proc/%1/status"_s.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').constFirst().toLongLong() * 1024;
    }
    return -1;
}

qsizetype openDescriptors(qint64 pid)
{
    return QDir(u"/proc/%1/fd"_s.arg(pid))
        .entryList(QDir::NoDotAndDotDot | QDir::AllEntries)
        .size();
}

using Sockets = std::vector<std::unique_ptr<QTcpSocket>>;
using SocketTest = std::function<bool(QTcpSocket &)>;

int countIf(const Sockets &sockets, const SocketTest &test)
{
    return int(
        std::count_if(sockets.begin(), sockets.end(),
                      [&](const std::unique_ptr<QTcpSocket> &socket) { return test(*socket); }));
}

// Opens `count` connections that stay open and sends `send` on each. They go in batches no larger
// than the server's listen queue, each once the one before is `settled`: a crowd of SYNs at once
// would be dropped and retried seconds later, and the server's deadlines would start late.
Sockets openHeld(const QUrl &origin, int count, const QByteArray &send, const SocketTest &settled)
{
    constexpr int batch = 50;
    Sockets sockets;
    while (int(sockets.size()) < count) {
        const size_t first = sockets.size();
        for (int i = 0; i < batch && int(sockets.size()) < count; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            QTcpSocket *raw = socket.get();
            QObject::connect(raw, &QTcpSocket::connected, raw, [raw, send] {
                if (!send.isEmpty())
                    raw->write(send);
            });
            socket->connectToHost(origin.host(), quint16(origin.port()));
            sockets.push_back(std::move(socket));
        }
        const bool ready = QTest::qWaitFor(
            [&] {
                return std::all_of(
                    sockets.begin() + qsizetype(first), sockets.end(),
                    [&](const std::unique_ptr<QTcpSocket> &s) { return settled(*s); });
            },
            10'000);
        if (!ready)
            break;
    }
    return sockets;
}

} // namespace

class ServerConnectionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void connectionCountRecoversFromEveryWayOfEnding();
};

void ServerConnectionsTest::initTestCase()
{
    rlimit limit{};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &limit) == 0);
    if (limit.rlim_max < fileLimit)
        QSKIP("the open-file limit is below 1024 already");
    // Soft and hard: the server raises its soft limit to the hard one at start.
    limit.rlim_cur = limit.rlim_max = fileLimit;
    QVERIFY(::setrlimit(RLIMIT_NOFILE, &limit) == 0);
}

void ServerConnectionsTest::connectionCountRecoversFromEveryWayOfEnding()
{
    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const qint64 pid = server.processId();
    // What the server holds with no connection at all: its database, listening socket and one
    // wake-up descriptor per thread, as many as the machine has cores.
    const qsizetype descriptorsAtRest = openDescriptors(pid);

    // As many connections at once as the limit allows, each answered.
    const auto crowdIsServed = [&] {
        const auto isAnswered = [](QTcpSocket &socket) {
            return socket.bytesAvailable() > 0 && socket.peek(12).startsWith("HTTP/1.1 401");
        };
        const Sockets crowd =
            openHeld(server.origin(), finalConcurrent,
                     "GET /users/me HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", isAnswered);
        const bool served = countIf(crowd, isAnswered) == finalConcurrent;
        for (const auto &socket : crowd)
            socket->abort();
        return served;
    };

    // Warm up first, up to the crowd at the end, so that the figures compare a server that has
    // seen its peak with one that has seen it again.
    {
        ConnectionChurn warmUp(server.origin(), 2'000, churnConcurrent);
        warmUp.start();
        QTRY_VERIFY_WITH_TIMEOUT(warmUp.isDone(), 30'000);
        QCOMPARE(warmUp.failures(), 0);
        QVERIFY(crowdIsServed());
    }
    QTRY_COMPARE_WITH_TIMEOUT(openDescriptors(pid) <= descriptorsAtRest + 2, true, 10'000);
    const qint64 memoryBefore = residentBytes(pid);
    const qsizetype descriptorsBefore = openDescriptors(pid);

    // Held open through the churn; the server must end them by its own deadlines.
    const auto isConnected = [](QTcpSocket &socket) {
        return socket.state() == QAbstractSocket::ConnectedState && socket.bytesToWrite() == 0;
    };
    const Sockets silent = openHeld(server.origin(), stalledEach, {}, isConnected);
    const Sockets halfRequests = openHeld(server.origin(), stalledEach,
                                          "POST /auth/login HTTP/1.1\r\nHost: x\r\n", isConnected);
    QCOMPARE(countIf(silent, isConnected) + countIf(halfRequests, isConnected), 2 * stalledEach);

    QElapsedTimer clock;
    clock.start();
    ConnectionChurn churn(server.origin(), churnTotal, churnConcurrent);
    churn.start();
    QTRY_VERIFY2_WITH_TIMEOUT(
        churn.isDone(),
        qPrintable(u"%1 of %2 connections ended"_s.arg(churn.finished()).arg(churnTotal)), 45'000);
    qInfo("%d connections opened and closed in %lld ms", churnTotal, clock.elapsed());
    QVERIFY2(
        churn.failures() == 0,
        qPrintable(u"%1 failed, the first: %2"_s.arg(churn.failures()).arg(churn.firstFailure())));

    const auto isClosed = [](QTcpSocket &socket) {
        return socket.state() == QAbstractSocket::UnconnectedState;
    };
    QTRY_COMPARE_WITH_TIMEOUT(countIf(silent, isClosed), stalledEach, 30'000);
    QTRY_COMPARE_WITH_TIMEOUT(countIf(halfRequests, isClosed), stalledEach, 30'000);
    for (const auto &socket : halfRequests)
        QVERIFY(socket->readAll().startsWith("HTTP/1.1 408"));

    // Every one of the crowd is answered, so none of the 100,000 is still counted.
    QVERIFY(crowdIsServed());

    const TestAccount user = registerUser(server.origin(), u"Sonra"_s);
    QVERIFY(user.isValid());
    GatewayProbe gateway(server.gatewayUrl());
    QVERIFY(gateway.open());
    QVERIFY(gateway.identify(user.token));
    gateway.close();
    QVERIFY(gateway.waitForDisconnected());

    QTRY_COMPARE_WITH_TIMEOUT(openDescriptors(pid) <= descriptorsBefore + 2, true, 10'000);
    const qint64 memoryAfter = residentBytes(pid);
    qInfo("server memory %.1f MiB before, %.1f MiB after; %lld descriptors before, %lld after",
          memoryBefore / 1048576.0, memoryAfter / 1048576.0, qlonglong(descriptorsBefore),
          qlonglong(openDescriptors(pid)));
    QVERIFY2(memoryAfter - memoryBefore < 16 * 1024 * 1024,
             qPrintable(u"memory grew by %1 KiB"_s.arg((memoryAfter - memoryBefore) / 1024)));
}

QTEST_GUILESS_MAIN(ServerConnectionsTest)
#include "tst_server_connections.moc"
