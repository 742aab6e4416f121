#pragma once

#include <QList>
#include <QUrl>
#include <memory>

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
    // Receiving event loops, each on its own thread, so the measuring side is not the limit.
    int threads = 1;
};

// How one round of messages is sent over connections that are already open.
struct FanOutRound
{
    int messages = 20;
    int timeoutMs = 120'000;
    bool paced = false;
    // Messages per second on a steady schedule; 0 sends them all at once (unless paced).
    double ratePerSecond = 0;
    // Rotate the sender over every connection (and so every user and gateway), instead of the
    // first one.
    bool rotateSenders = false;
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
    // The measuring process's own CPU over the round, in cores, and the busiest event loop's
    // share of one core: near 1.0 there means the measuring side sets the figure.
    double clientCores = 0;
    double busiestLoopShare = 0;

    double messagesPerSecond() const;
    double deliveriesPerSecond() const;
    double percentileMs(double p) const;
};

// Registered users in one community with every connection open and identified, spread over
// the plan's threads; rounds of messages can then be measured one after another.
class FanOutSession
{
public:
    FanOutSession(const QUrl &origin, const QList<QUrl> &gatewayUrls, const FanOutPlan &plan);
    ~FanOutSession();
    FanOutSession(const FanOutSession &) = delete;
    FanOutSession &operator=(const FanOutSession &) = delete;

    QString failure() const; // empty when every connection identified
    FanOutResult run(const FanOutRound &round);

private:
    struct State;
    std::unique_ptr<State> d;
};

// Registers the users, puts them in one community, opens and identifies every connection,
// then sends the messages back to back from the first one and waits for every delivery.
FanOutResult runFanOut(const QUrl &origin, const QUrl &gatewayUrl, const FanOutPlan &plan);
// The same with the connections spread over several instances' gateways in turn; the messages
// are sent through the first connection, on the first gateway.
FanOutResult runFanOut(const QUrl &origin, const QList<QUrl> &gatewayUrls, const FanOutPlan &plan);

} // namespace zarimok::test
