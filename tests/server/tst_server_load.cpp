// Fan-out under load: 500 gateway connections in one community and a burst of messages, with
// every message delivered to every connection exactly once and in order. Speed figures belong
// to bench/server; this only checks that nothing is lost.
#include "FanOutLoad.h"
#include "ServerProcess.h"

#include <QTest>

using namespace zarimok::test;

class ServerLoadTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void burstReachesEveryConnectionOnceInOrder();
};

void ServerLoadTest::burstReachesEveryConnectionOnceInOrder()
{
    ServerProcess server;
    QVERIFY2(server.start(), qPrintable(server.errorString()));
    const FanOutResult result =
        runFanOut(server.origin(), server.gatewayUrl(), FanOutPlan{25, 20, 20, 120'000});
    QVERIFY2(result.failure.isEmpty(), qPrintable(result.failure));
    QCOMPARE(result.connections, 500);
    QCOMPARE(result.deliveries, result.expectedDeliveries);
    QCOMPARE(result.duplicates, 0);
    QCOMPARE(result.outOfOrder, 0);
}

QTEST_GUILESS_MAIN(ServerLoadTest)
#include "tst_server_load.moc"
