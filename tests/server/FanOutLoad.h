#pragma once

#include <QList>
#include <QUrl>

namespace zarimok::test {

// Many gateway connections in one community and a burst of messages from one of them.
struct FanOutPlan
{
    int users = 25;
    int connectionsPerUser = 20;
    int messages = 20;
    int timeoutMs = 120'000;
    // Send each message only when the one before has reached every connection: the latency of
    // one message on an idle server, instead of the time a burst takes to drain.
    bool paced = false;
};

struct FanOutResult
{
    QString failure; // set when the set-up failed or the burst did not complete
    int connections = 0;
    qint64 expectedDeliveries = 0;
    qint64 deliveries = 0;
    qint64 duplicates = 0;     // a message seen twice on one connection
    qint64 outOfOrder = 0;     // a message seen after a later one on one connection
    double seconds = 0;        // first send to last delivery
    QList<double> latenciesMs; // per message: its send to its last delivery

    double messagesPerSecond() const;
    double percentileMs(double p) const;
};

// Registers the users, puts them in one community, opens and identifies every connection,
// then sends the messages back to back from the first one and waits for every delivery.
FanOutResult runFanOut(const QUrl &origin, const QUrl &gatewayUrl, const FanOutPlan &plan);
// The same with the connections spread over several instances' gateways in turn; the messages
// are sent through the first connection, on the first gateway.
FanOutResult runFanOut(const QUrl &origin, const QList<QUrl> &gatewayUrls, const FanOutPlan &plan);

} // namespace zarimok::test
