// zarimok-server on PostgreSQL, one instance against two on one database: the same gateway
// fan-out (N connections in one community) with the connections all on one instance, and
// spread evenly over two. Every set-up stays up for the whole run and takes each round in turn,
// so the load other work puts on this machine falls on all of them alike. Each is measured with
// a saturating burst, with paced messages (one at a time), and by a search for the highest
// steady message rate it carries within each given 99th percentile: doubling the rate until it
// fails, then halving the gap, so the step size does not cap the comparison.
//
// Each instance runs on a core set of its own, as separate machines would; the single instance
// on the same set as the first of the two; the measuring client and PostgreSQL on the rest.
// --baseline runs another server binary beside this one's in the same run, and
// --server-dispatchers glib,unix runs each binary with Qt's glib and Unix event dispatchers
// (QT_NO_GLIB); a server that brings its own dispatcher runs the same on both.
//
//   bench_server_instances [--users U] [--connections-per-user C] [--threads T]
//                          [--burst M] [--paced M] [--seconds S] [--p99 MS1,MS2,...]
//                          [--start-rate R] [--max-rate R] [--refine N]
//                          [--cores-a SET] [--cores-b SET] [--cores-client SET] [--no-pinning]
//                          [--baseline PATH] [--server-dispatchers glib,unix]
//                          [--baseline-dispatchers glib,unix]
#include "FanOutLoad.h"
#include "ProcessCpu.h"
#include "ServerProcess.h"
#include "TestPostgres.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

using namespace Qt::Literals::StringLiterals;
using namespace zarimok::test;
using zarimok::bench::CoreSet;

namespace {

struct Options
{
    FanOutPlan plan;
    int burst = 300;
    int paced = 30;
    double seconds = 2;
    QList<double> p99Targets;
    double startRate = 100;
    double maxRate = 6400;
    int refine = 4;
    bool pinning = true;
    CoreSet coresA, coresB, coresClient;
};

// A server binary and the event dispatcher its processes run on.
struct Variant
{
    QString label;
    QString binary;
    bool unixDispatcher = false;
};

// What one round gave one set-up, with the CPU each side spent on it, in cores.
struct Measurement
{
    FanOutResult result;
    double busiestServerCores = 0; // the busiest instance
    double postgresCores = 0;      // every PostgreSQL process together
    bool within(double p99Ms) const
    {
        return result.failure.isEmpty() && result.percentileMs(99) <= p99Ms;
    }
};

// `instances` servers of one variant on one new database, each on its own core set, and the
// plan's connections spread over them.
struct Setup
{
    Variant variant;
    int instances = 1;
    std::vector<std::unique_ptr<ServerProcess>> servers;
    std::unique_ptr<FanOutSession> session;
    std::map<double, Measurement> byRate; // the rate search's steps, by messages per second

    QString name() const { return u"%1, %2 inst"_s.arg(variant.label).arg(instances); }

    bool start(const Options &options)
    {
        const QString database = TestPostgres::cluster().newDatabaseUrl();
        QList<QUrl> gateways;
        qputenv("ZARIMOK_SERVER_BIN", variant.binary.toLocal8Bit());
        if (variant.unixDispatcher)
            qputenv("QT_NO_GLIB", "1");
        for (int i = 0; i < instances; ++i) {
            servers.push_back(
                std::make_unique<ServerProcess>(QStringList{u"--database"_s, database}));
            if (!servers.back()->start()) {
                std::fprintf(stderr, "%s\n", qPrintable(servers.back()->errorString()));
                return false;
            }
            const CoreSet &cores = i == 0 ? options.coresA : options.coresB;
            if (options.pinning && !zarimok::bench::pinProcess(servers.back()->processId(), cores))
                std::fprintf(stderr, "%s: instance %d not pinned\n", qPrintable(name()), i + 1);
            gateways.append(servers.back()->gatewayUrl());
        }
        qunsetenv("QT_NO_GLIB");
        session =
            std::make_unique<FanOutSession>(servers.front()->origin(), gateways, options.plan);
        if (!session->failure().isEmpty()) {
            std::fprintf(stderr, "%s set-up: %s\n", qPrintable(name()),
                         qPrintable(session->failure()));
            return false;
        }
        return true;
    }

    Measurement run(const FanOutRound &round)
    {
        std::vector<double> serverBefore;
        for (const auto &server : servers)
            serverBefore.push_back(zarimok::bench::processCpuSeconds(server->processId()));
        const double postgresBefore = zarimok::bench::commandCpuSeconds("postgres");
        QElapsedTimer wall;
        wall.start();
        Measurement m;
        m.result = session->run(round);
        const double seconds = double(wall.nsecsElapsed()) / 1e9;
        for (size_t i = 0; i < servers.size(); ++i) {
            const double spent =
                zarimok::bench::processCpuSeconds(servers[i]->processId()) - serverBefore[i];
            m.busiestServerCores = std::max(m.busiestServerCores, spent / seconds);
        }
        m.postgresCores =
            (zarimok::bench::commandCpuSeconds("postgres") - postgresBefore) / seconds;
        if (!m.result.failure.isEmpty())
            std::fprintf(stderr, "%s incomplete: %s\n", qPrintable(name()),
                         qPrintable(m.result.failure));
        return m;
    }
};

FanOutRound burstRound(const Options &options)
{
    FanOutRound round;
    round.rotateSenders = true;
    round.timeoutMs = options.plan.timeoutMs;
    round.messages = options.burst;
    return round;
}

FanOutRound pacedRound(const Options &options)
{
    FanOutRound round = burstRound(options);
    round.messages = options.paced;
    round.paced = true;
    return round;
}

FanOutRound steadyRound(const Options &options, double rate)
{
    FanOutRound round = burstRound(options);
    round.ratePerSecond = rate;
    round.messages = std::max(1, int(rate * options.seconds));
    return round;
}

void printHeader()
{
    std::printf("  %-26s %-9s | %8s %8s %11s | %7s %7s %7s %6s\n", "set-up", "round", "p50 ms",
                "p99 ms", "deliv/s", "server", "pg", "client", "loop");
}

void printMeasurement(const Setup &setup, const QString &round, const Measurement &m)
{
    const FanOutResult &r = m.result;
    std::printf("  %-26s %-9s | %8.1f %8.1f %11.0f | %7.2f %7.2f %7.2f %5.0f%%%s\n",
                qPrintable(setup.name()), qPrintable(round), r.percentileMs(50), r.percentileMs(99),
                r.deliveriesPerSecond(), m.busiestServerCores, m.postgresCores, r.clientCores,
                r.busiestLoopShare * 100, r.failure.isEmpty() ? "" : "  (incomplete)");
    std::fflush(stdout);
}

// The next rate to try for `p99Ms`, or 0 once the highest rate within it is found closely
// enough: double the highest rate that stayed within until one does not, then halve the gap.
double nextRate(const Setup &setup, double p99Ms, const Options &options)
{
    double within = 0;
    for (const auto &[rate, m] : setup.byRate) {
        if (m.within(p99Ms))
            within = std::max(within, rate);
    }
    double beyond = 0;
    for (const auto &[rate, m] : setup.byRate) {
        if (rate > within && !m.within(p99Ms)) {
            beyond = rate;
            break;
        }
    }
    if (beyond == 0) {
        const double next = within == 0 ? options.startRate : within * 2;
        return next <= options.maxRate ? next : 0;
    }
    // The first rate of the search fails: look below it.
    if (within == 0)
        return beyond > 10 ? std::floor(beyond / 2) : 0;
    // The gap is halved `refine` times from the step that doubled.
    const double doubledGap = within;
    if (beyond - within <= doubledGap / double(1 << options.refine) + 1)
        return 0;
    return std::round((within + beyond) / 2);
}

// The highest delivery rate a set-up carried within `p99Ms`, and the message rate it took.
std::pair<double, double> carriedWithin(const Setup &setup, double p99Ms)
{
    std::pair<double, double> best{0, 0};
    for (const auto &[rate, m] : setup.byRate) {
        if (m.within(p99Ms) && m.result.deliveriesPerSecond() > best.first)
            best = {m.result.deliveriesPerSecond(), rate};
    }
    return best;
}

// Every set-up searches in step with the others: each step runs one round on each in turn.
void searchRates(std::vector<std::unique_ptr<Setup>> &setups, const Options &options)
{
    for (const double p99Ms : options.p99Targets) {
        for (bool searching = true; searching;) {
            searching = false;
            for (auto &setup : setups) {
                const double rate = nextRate(*setup, p99Ms, options);
                if (rate <= 0)
                    continue;
                searching = true;
                const Measurement m = setup->run(steadyRound(options, rate));
                setup->byRate[rate] = m;
                printMeasurement(*setup, u"%1/s"_s.arg(rate), m);
            }
        }
    }
}

QList<double> numberList(const QString &text)
{
    QList<double> numbers;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts))
        numbers.append(part.toDouble());
    return numbers;
}

// Instance A, instance B and the client with PostgreSQL, from the cores this process may use.
void defaultCores(Options &options)
{
    const int cores = QThread::idealThreadCount();
    const int perInstance = std::max(1, cores / 5);
    auto range = [](int first, int last) {
        return CoreSet::parse(u"%1-%2"_s.arg(first).arg(last));
    };
    options.coresA = range(0, perInstance - 1);
    options.coresB = range(perInstance, 2 * perInstance - 1);
    options.coresClient = range(2 * perInstance, cores - 1);
    options.pinning = cores >= 4;
}

void printSummary(const std::vector<std::unique_ptr<Setup>> &setups,
                  const std::vector<Measurement> &bursts, const Options &options)
{
    // Set-ups stand in pairs: one instance, then two, of each variant.
    for (size_t i = 0; i + 1 < setups.size(); i += 2) {
        const Setup &one = *setups[i];
        const Setup &two = *setups[i + 1];
        std::printf("  %s:\n", qPrintable(one.variant.label));
        const double burstOne = bursts[i].result.deliveriesPerSecond();
        const double burstTwo = bursts[i + 1].result.deliveriesPerSecond();
        std::printf("    burst: one %.0f deliveries/s, two %.0f: %.2f x\n", burstOne, burstTwo,
                    burstOne > 0 ? burstTwo / burstOne : 0);
        for (const double p99Ms : options.p99Targets) {
            const auto [oneCarried, oneRate] = carriedWithin(one, p99Ms);
            const auto [twoCarried, twoRate] = carriedWithin(two, p99Ms);
            std::printf("    within p99 %.0f ms: one %.0f deliveries/s (%.0f msg/s), two %.0f "
                        "(%.0f msg/s): %.2f x\n",
                        p99Ms, oneCarried, oneRate, twoCarried, twoRate,
                        oneCarried > 0 ? twoCarried / oneCarried : 0);
        }
    }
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
    // Senders rotate over every user, each of whom may send 100 messages at once.
    const QCommandLineOption burst(u"burst"_s, u"Messages in the burst (default 300)."_s, u"n"_s,
                                   u"300"_s);
    const QCommandLineOption paced(u"paced"_s, u"Paced messages (default 30)."_s, u"n"_s, u"30"_s);
    const QCommandLineOption seconds(u"seconds"_s, u"Length of each rate step (default 2)."_s,
                                     u"s"_s, u"2"_s);
    const QCommandLineOption p99(u"p99"_s,
                                 u"The 99th percentiles to find the highest rate within "
                                 "(default 50,100,250 ms)."_s,
                                 u"list"_s, u"50,100,250"_s);
    const QCommandLineOption startRate(
        u"start-rate"_s, u"First message rate of the search, per second (default 100)."_s, u"r"_s,
        u"100"_s);
    const QCommandLineOption maxRate(u"max-rate"_s,
                                     u"Highest message rate tried, per second (default 6400)."_s,
                                     u"r"_s, u"6400"_s);
    const QCommandLineOption refine(
        u"refine"_s, u"Times the search halves the gap after doubling (default 4)."_s, u"n"_s,
        u"4"_s);
    const QCommandLineOption coresA(u"cores-a"_s, u"Cores of the first instance."_s, u"set"_s);
    const QCommandLineOption coresB(u"cores-b"_s, u"Cores of the second instance."_s, u"set"_s);
    const QCommandLineOption coresClient(
        u"cores-client"_s, u"Cores of the measuring client and PostgreSQL."_s, u"set"_s);
    const QCommandLineOption noPinning(u"no-pinning"_s, u"Leave every process on every core."_s);
    const QCommandLineOption baseline(
        u"baseline"_s, u"Another zarimok-server binary, measured beside this one."_s, u"path"_s);
    const QCommandLineOption dispatchers(
        u"server-dispatchers"_s,
        u"Event dispatchers the servers run on: glib, unix or both (default glib)."_s, u"list"_s,
        u"glib"_s);
    const QCommandLineOption baselineDispatchers(
        u"baseline-dispatchers"_s,
        u"Event dispatchers the baseline runs on (default those of --server-dispatchers)."_s,
        u"list"_s);
    parser.addOptions({users, perUser, threads, burst, paced, seconds, p99, startRate, maxRate,
                       refine, coresA, coresB, coresClient, noPinning, baseline, dispatchers,
                       baselineDispatchers});
    parser.process(app);

    Options options;
    options.plan.users = parser.value(users).toInt();
    options.plan.connectionsPerUser = parser.value(perUser).toInt();
    options.plan.threads = parser.value(threads).toInt();
    options.plan.timeoutMs = 30'000;
    options.burst = parser.value(burst).toInt();
    options.paced = parser.value(paced).toInt();
    options.seconds = parser.value(seconds).toDouble();
    options.p99Targets = numberList(parser.value(p99));
    options.startRate = parser.value(startRate).toDouble();
    options.maxRate = parser.value(maxRate).toDouble();
    options.refine = parser.value(refine).toInt();
    defaultCores(options);
    if (parser.isSet(coresA))
        options.coresA = CoreSet::parse(parser.value(coresA));
    if (parser.isSet(coresB))
        options.coresB = CoreSet::parse(parser.value(coresB));
    if (parser.isSet(coresClient))
        options.coresClient = CoreSet::parse(parser.value(coresClient));
    if (parser.isSet(noPinning))
        options.pinning = false;

    QList<Variant> variants;
    const QString current = qEnvironmentVariableIsEmpty("ZARIMOK_SERVER_BIN")
                                ? QString::fromLocal8Bit(ZARIMOK_SERVER_BIN_DEFAULT)
                                : qEnvironmentVariable("ZARIMOK_SERVER_BIN");
    QList<std::pair<QString, QString>> binaries;
    if (parser.isSet(baseline))
        binaries.append({u"before"_s, parser.value(baseline)});
    binaries.append({parser.isSet(baseline) ? u"after"_s : u"this"_s, current});
    for (const auto &[label, binary] : binaries) {
        const QString names = label == "before"_L1 && parser.isSet(baselineDispatchers)
                                  ? parser.value(baselineDispatchers)
                                  : parser.value(dispatchers);
        const QStringList dispatcherNames = names.split(u',', Qt::SkipEmptyParts);
        for (const QString &dispatcher : dispatcherNames) {
            variants.append({dispatcherNames.size() > 1 ? label + u'/' + dispatcher : label, binary,
                             dispatcher == "unix"_L1});
        }
    }

    // The client's threads and PostgreSQL, started from this thread, inherit its cores.
    if (options.pinning && !zarimok::bench::pinThisThread(options.coresClient))
        std::fprintf(stderr, "the measuring client is not pinned\n");
    const QString loadBefore = zarimok::bench::loadAverages();

    std::vector<std::unique_ptr<Setup>> setups;
    for (const Variant &variant : variants) {
        for (const int instances : {1, 2}) {
            auto setup = std::make_unique<Setup>();
            setup->variant = variant;
            setup->instances = instances;
            if (!setup->start(options))
                return 1;
            setups.push_back(std::move(setup));
        }
    }

    std::printf("gateway fan-out on PostgreSQL: %d connections (%d users x %d), %d receiving "
                "threads, %.0f s per rate step\n",
                options.plan.users * options.plan.connectionsPerUser, options.plan.users,
                options.plan.connectionsPerUser, options.plan.threads, options.seconds);
    if (options.pinning) {
        std::printf("cores: instance A (and the single instance) %s, instance B %s, client and "
                    "PostgreSQL %s\n",
                    qPrintable(options.coresA.toString()), qPrintable(options.coresB.toString()),
                    qPrintable(options.coresClient.toString()));
    } else {
        std::printf("cores: not pinned\n");
    }
    std::printf("load average at the start: %s\n", qPrintable(loadBefore));
    std::printf("server = busiest instance, pg = PostgreSQL, client = measuring process, in "
                "cores; loop = the client's busiest loop\n");
    printHeader();

    std::vector<Measurement> bursts;
    for (auto &setup : setups) {
        bursts.push_back(setup->run(burstRound(options)));
        printMeasurement(*setup, u"burst"_s, bursts.back());
    }
    for (auto &setup : setups)
        printMeasurement(*setup, u"paced"_s, setup->run(pacedRound(options)));
    searchRates(setups, options);

    std::printf("load average at the end: %s\n", qPrintable(zarimok::bench::loadAverages()));
    printSummary(setups, bursts, options);
    return 0;
}
