// zarimok-server on PostgreSQL, one instance against two on one database: the same gateway
// fan-out (N connections in one community) with the connections all on one instance, and
// spread evenly over two; both set-ups run side by side and take each round in turn. Each is
// measured with a saturating burst, with paced messages (one at a time) and with a sweep of steady
// message rates; the sweep finds the highest rate each set-up carries within a given 99th
// percentile, which is the fair comparison. The receiving side runs on several threads and prints
// its own CPU use beside every figure.
//
//   bench_server_instances [--users U] [--connections-per-user C] [--threads T]
//                          [--burst M] [--paced M] [--rates R1,R2,...] [--seconds S]
//                          [--p99 MS1,MS2,...]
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

struct Row
{
    QString label;
    double rate = 0; // messages per second offered; 0 for the burst and the paced round
    FanOutResult byInstances[2];
};

struct Options
{
    FanOutPlan plan;
    int burst = 300;
    int paced = 30;
    QList<double> rates;
    double seconds = 2;
};

QList<Row> emptyRows(const Options &options)
{
    QList<Row> rows{{u"burst"_s, 0, {}}, {u"paced"_s, 0, {}}};
    for (const double rate : options.rates)
        rows.append({u"%1 msg/s"_s.arg(rate), rate, {}});
    return rows;
}

FanOutRound roundOf(const Row &row, const Options &options)
{
    FanOutRound round;
    round.rotateSenders = true;
    round.timeoutMs = options.plan.timeoutMs;
    if (row.label == "burst"_L1) {
        round.messages = options.burst;
    } else if (row.label == "paced"_L1) {
        round.messages = options.paced;
        round.paced = true;
    } else {
        round.ratePerSecond = row.rate;
        round.messages = std::max(1, int(row.rate * options.seconds));
    }
    return round;
}

// `instances` servers on one new database, and the plan's connections spread over them.
struct Setup
{
    std::vector<std::unique_ptr<ServerProcess>> servers;
    std::unique_ptr<FanOutSession> session;

    bool start(int instances, const FanOutPlan &plan)
    {
        const QString database = TestPostgres::cluster().newDatabaseUrl();
        QList<QUrl> gateways;
        for (int i = 0; i < instances; ++i) {
            servers.push_back(
                std::make_unique<ServerProcess>(QStringList{u"--database"_s, database}));
            if (!servers.back()->start()) {
                std::fprintf(stderr, "%s\n", qPrintable(servers.back()->errorString()));
                return false;
            }
            gateways.append(servers.back()->gatewayUrl());
        }
        session = std::make_unique<FanOutSession>(servers.front()->origin(), gateways, plan);
        if (!session->failure().isEmpty()) {
            std::fprintf(stderr, "set-up: %s\n", qPrintable(session->failure()));
            return false;
        }
        return true;
    }
};

// Both set-ups stay up and take each round in turn, so the load other work puts on this
// machine meanwhile falls on both alike instead of on whichever ran second.
bool measure(const Options &options, QList<Row> &rows)
{
    Setup setups[2];
    if (!setups[0].start(1, options.plan) || !setups[1].start(2, options.plan))
        return false;
    bool complete = true;
    for (Row &row : rows) {
        for (int column = 0; column < 2; ++column) {
            FanOutResult &result = row.byInstances[column];
            result = setups[column].session->run(roundOf(row, options));
            if (!result.failure.isEmpty()) {
                std::fprintf(stderr, "%s, %d instance(s) incomplete: %s\n", qPrintable(row.label),
                             column + 1, qPrintable(result.failure));
                complete = false;
            }
        }
    }
    return complete;
}

void printTable(const QList<Row> &rows)
{
    std::printf("  %-14s | %-46s | %-46s\n", "", "one instance", "two instances");
    std::printf("  %-14s | %8s %8s %11s %7s %7s | %8s %8s %11s %7s %7s\n", "round", "p50 ms",
                "p99 ms", "deliv/s", "cli cpu", "loop", "p50 ms", "p99 ms", "deliv/s", "cli cpu",
                "loop");
    for (const Row &row : rows) {
        std::printf("  %-14s", qPrintable(row.label));
        for (const FanOutResult &r : row.byInstances) {
            std::printf(" | %8.1f %8.1f %11.0f %7.2f %6.0f%%", r.percentileMs(50),
                        r.percentileMs(99), r.deliveriesPerSecond(), r.clientCores,
                        r.busiestLoopShare * 100);
        }
        std::printf("%s\n",
                    row.byInstances[0].failure.isEmpty() && row.byInstances[1].failure.isEmpty()
                        ? ""
                        : "  (incomplete)");
    }
}

// The highest delivery rate of the sweep whose 99th percentile stays within `p99Ms`.
double carriedWithin(const QList<Row> &rows, int column, double p99Ms)
{
    double best = 0;
    for (const Row &row : rows) {
        const FanOutResult &r = row.byInstances[column];
        if (row.rate > 0 && r.failure.isEmpty() && r.percentileMs(99) <= p99Ms)
            best = std::max(best, r.deliveriesPerSecond());
    }
    return best;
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
    const QCommandLineOption threads(
        u"threads"_s, u"Receiving event loops, one thread each (default 4)."_s, u"n"_s, u"4"_s);
    // Senders rotate over every user, each of whom may send 150 messages at once.
    const QCommandLineOption burst(u"burst"_s, u"Messages in the burst (default 300)."_s, u"n"_s,
                                   u"300"_s);
    const QCommandLineOption paced(u"paced"_s, u"Paced messages (default 30)."_s, u"n"_s, u"30"_s);
    const QCommandLineOption rates(u"rates"_s,
                                   u"Steady message rates to sweep, per second "
                                   "(default 100,200,400,600,800,1000)."_s,
                                   u"list"_s, u"100,200,400,600,800,1000"_s);
    const QCommandLineOption seconds(u"seconds"_s, u"Length of each sweep step (default 2)."_s,
                                     u"s"_s, u"2"_s);
    const QCommandLineOption p99(u"p99"_s,
                                 u"The 99th percentiles the sweep compares at "
                                 "(default 50,100,250 ms)."_s,
                                 u"list"_s, u"50,100,250"_s);
    parser.addOptions({users, perUser, threads, burst, paced, rates, seconds, p99});
    parser.process(app);
    if (qEnvironmentVariableIsEmpty("ZARIMOK_SERVER_BIN"))
        qputenv("ZARIMOK_SERVER_BIN", ZARIMOK_SERVER_BIN_DEFAULT);

    Options options;
    options.plan.users = parser.value(users).toInt();
    options.plan.connectionsPerUser = parser.value(perUser).toInt();
    options.plan.threads = parser.value(threads).toInt();
    options.plan.timeoutMs = 120'000;
    options.burst = parser.value(burst).toInt();
    options.paced = parser.value(paced).toInt();
    options.seconds = parser.value(seconds).toDouble();
    for (const QString &rate : parser.value(rates).split(u','))
        options.rates.append(rate.toDouble());
    QList<double> p99Targets;
    for (const QString &target : parser.value(p99).split(u','))
        p99Targets.append(target.toDouble());

    QList<Row> rows = emptyRows(options);
    bool complete = true;
    if (!measure(options, rows))
        complete = false;

    std::printf("gateway fan-out on PostgreSQL: %d connections (%d users x %d), %d receiving "
                "threads; cli cpu = measuring process in cores, loop = its busiest loop\n",
                options.plan.users * options.plan.connectionsPerUser, options.plan.users,
                options.plan.connectionsPerUser, options.plan.threads);
    printTable(rows);
    const double one = rows.constFirst().byInstances[0].deliveriesPerSecond();
    const double two = rows.constFirst().byInstances[1].deliveriesPerSecond();
    std::printf("  burst: two instances carry %.2f x what one carries\n", one > 0 ? two / one : 0);
    for (const double p99Ms : p99Targets) {
        const double oneWithin = carriedWithin(rows, 0, p99Ms);
        const double twoWithin = carriedWithin(rows, 1, p99Ms);
        std::printf("  within p99 %.0f ms: one carries %.0f deliveries/s, two %.0f: %.2f x\n",
                    p99Ms, oneWithin, twoWithin, oneWithin > 0 ? twoWithin / oneWithin : 0);
    }
    return complete ? 0 : 1;
}
