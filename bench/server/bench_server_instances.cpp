// zarimok-server on PostgreSQL, one instance against two on one database: the same gateway
// fan-out (N connections in one community, M messages from one of them, as a burst and paced)
// with the connections all on one instance, then spread evenly over two. Prints delivery
// latency (median, 99th percentile) and deliveries per second side by side. The database is a
// PostgreSQL cluster of this process's own; the measuring side runs on one thread of the same
// machine, so its own cost is in every figure alike.
//
//   bench_server_instances [--users U] [--connections-per-user C] [--messages M]
#include "FanOutLoad.h"
#include "ServerProcess.h"
#include "TestPostgres.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace zarimok::test;

namespace {

struct Run
{
    QString label;
    FanOutResult result;
};

double deliveriesPerSecond(const FanOutResult &result)
{
    return result.seconds > 0 ? double(result.deliveries) / result.seconds : 0.0;
}

// `instances` servers on one new database, with the plan's connections spread over them.
std::optional<FanOutResult> measure(int instances, const FanOutPlan &plan)
{
    const QString database = TestPostgres::cluster().newDatabaseUrl();
    std::vector<std::unique_ptr<ServerProcess>> servers;
    QList<QUrl> gateways;
    for (int i = 0; i < instances; ++i) {
        servers.push_back(std::make_unique<ServerProcess>(QStringList{u"--database"_s, database}));
        if (!servers.back()->start()) {
            std::fprintf(stderr, "%s\n", qPrintable(servers.back()->errorString()));
            return std::nullopt;
        }
        gateways.append(servers.back()->gatewayUrl());
    }
    return runFanOut(servers.front()->origin(), gateways, plan);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption users(u"users"_s, u"Users in the community (default 100)."_s, u"n"_s,
                                   u"100"_s);
    const QCommandLineOption perUser(u"connections-per-user"_s,
                                     u"Gateway connections per user (default 10)."_s, u"n"_s,
                                     u"10"_s);
    // One sender may send 100 frames at once before its rate limit answers; stay below it.
    const QCommandLineOption messages(u"messages"_s, u"Messages per run (default 90)."_s, u"n"_s,
                                      u"90"_s);
    parser.addOptions({users, perUser, messages});
    parser.process(app);
    if (qEnvironmentVariableIsEmpty("ZARIMOK_SERVER_BIN"))
        qputenv("ZARIMOK_SERVER_BIN", ZARIMOK_SERVER_BIN_DEFAULT);

    QList<Run> runs;
    bool complete = true;
    for (const bool paced : {false, true}) {
        for (const int instances : {1, 2}) {
            const FanOutPlan plan{parser.value(users).toInt(), parser.value(perUser).toInt(),
                                  parser.value(messages).toInt(), 600'000, paced};
            const std::optional<FanOutResult> result = measure(instances, plan);
            if (!result)
                return 1;
            if (!result->failure.isEmpty()) {
                std::fprintf(stderr, "incomplete: %s\n", qPrintable(result->failure));
                complete = false;
            }
            runs.append({u"%1, %2 instance%3"_s.arg(paced ? u"paced"_s : u"burst"_s)
                             .arg(instances)
                             .arg(instances > 1 ? u"s"_s : QString()),
                         *result});
        }
    }

    const FanOutResult &shape = runs.constFirst().result;
    std::printf("gateway fan-out on PostgreSQL: %d connections (%s users x %s), %s messages\n",
                shape.connections, qPrintable(parser.value(users)),
                qPrintable(parser.value(perUser)), qPrintable(parser.value(messages)));
    std::printf("  %-22s %12s %12s %16s %20s\n", "run", "median ms", "p99 ms", "deliveries/s",
                "delivered (dup/ooo)");
    for (const Run &run : runs) {
        const FanOutResult &r = run.result;
        std::printf("  %-22s %12.1f %12.1f %16.0f %9lld/%-9lld (%lld/%lld)\n",
                    qPrintable(run.label), r.percentileMs(50), r.percentileMs(99),
                    deliveriesPerSecond(r), r.deliveries, r.expectedDeliveries, r.duplicates,
                    r.outOfOrder);
    }
    for (int pair = 0; pair + 1 < runs.size(); pair += 2) {
        const double one = deliveriesPerSecond(runs.at(pair).result);
        const double two = deliveriesPerSecond(runs.at(pair + 1).result);
        std::printf("  %s: two instances carry %.2f x what one carries\n",
                    pair == 0 ? "burst" : "paced", one > 0 ? two / one : 0.0);
    }
    return complete ? 0 : 1;
}
