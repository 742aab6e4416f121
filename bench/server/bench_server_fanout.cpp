// Gateway fan-out of zarimok-server: N connections in one community, M messages from one of
// them, once as a burst (sent back to back) and once paced (each after the previous one has
// reached everybody). Prints messages per second and, per message, the time from its send to
// its delivery on the last connection (median and 99th percentile). The measuring side runs on
// one thread of the same machine, so a burst's figures include draining it.
//
//   bench_server_fanout [--users U] [--connections-per-user C] [--messages M]
#include "FanOutLoad.h"
#include "ServerProcess.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;
using namespace zarimok::test;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption users(u"users"_s, u"Users in the community (default 50)."_s, u"n"_s,
                                   u"50"_s);
    const QCommandLineOption perUser(u"connections-per-user"_s,
                                     u"Gateway connections per user (default 10)."_s, u"n"_s,
                                     u"10"_s);
    // One sender may send 100 frames at once before its rate limit answers; stay below it.
    const QCommandLineOption messages(
        u"messages"_s, u"Messages in the burst (default 90, within one sender's allowance)."_s,
        u"n"_s, u"90"_s);
    parser.addOptions({users, perUser, messages});
    parser.process(app);

    if (qEnvironmentVariableIsEmpty("ZARIMOK_SERVER_BIN"))
        qputenv("ZARIMOK_SERVER_BIN", ZARIMOK_SERVER_BIN_DEFAULT);
    ServerProcess server;
    if (!server.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.errorString()));
        return 1;
    }
    bool complete = true;
    for (const bool paced : {false, true}) {
        const FanOutPlan plan{parser.value(users).toInt(), parser.value(perUser).toInt(),
                              parser.value(messages).toInt(), 600'000, paced};
        const FanOutResult result = runFanOut(server.origin(), server.gatewayUrl(), plan);
        std::printf("gateway fan-out, %s: %d connections (%d users x %d), %d messages\n",
                    paced ? "paced (next message after full delivery)" : "burst",
                    result.connections, plan.users, plan.connectionsPerUser, plan.messages);
        std::printf("  deliveries             %lld of %lld (duplicates %lld, out of order %lld)\n",
                    result.deliveries, result.expectedDeliveries, result.duplicates,
                    result.outOfOrder);
        std::printf("  rate                   %.1f messages/s, %.0f deliveries/s over %.3f s\n",
                    result.messagesPerSecond(),
                    result.seconds > 0 ? double(result.deliveries) / result.seconds : 0.0,
                    result.seconds);
        std::printf("  send to last delivery  median %.1f ms, p99 %.1f ms, max %.1f ms\n",
                    result.percentileMs(50), result.percentileMs(99), result.percentileMs(100));
        if (!result.failure.isEmpty()) {
            std::fprintf(stderr, "incomplete: %s\n", qPrintable(result.failure));
            complete = false;
        }
    }
    return complete ? 0 : 1;
}
