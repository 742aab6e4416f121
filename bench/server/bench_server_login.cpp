// Sign-ins under load on zarimok-server: 16 clients post correct sign-ins back to back (each
// one hashed with argon2id) while one more client asks GET /users/me again and again. Prints
// sign-ins per second and the median and 99th percentile of the other client's requests,
// against the same requests on the same server without the flood.
//
//   bench_server_login [--clients N] [--logins-each M]
#include "LoginFlood.h"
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
    const QCommandLineOption clients(u"clients"_s, u"Clients posting sign-ins (default 16)."_s,
                                     u"n"_s, u"16"_s);
    const QCommandLineOption each(u"logins-each"_s, u"Sign-ins per client (default 4)."_s, u"n"_s,
                                  u"4"_s);
    parser.addOptions({clients, each});
    parser.process(app);

    if (qEnvironmentVariableIsEmpty("ZARIMOK_SERVER_BIN"))
        qputenv("ZARIMOK_SERVER_BIN", ZARIMOK_SERVER_BIN_DEFAULT);
    ServerProcess server;
    if (!server.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.errorString()));
        return 1;
    }
    const TestAccount account = registerUser(server.origin(), u"Ölçüm"_s);
    if (!account.isValid()) {
        std::fprintf(stderr, "registration failed\n");
        return 1;
    }

    const LoginFloodResult alone = runLoginFlood(server.origin(), account, {0, 0});
    const LoginFloodPlan plan{parser.value(clients).toInt(), parser.value(each).toInt()};
    const LoginFloodResult flood = runLoginFlood(server.origin(), account, plan);
    for (const LoginFloodResult *result : {&alone, &flood}) {
        if (!result->failure.isEmpty()) {
            std::fprintf(stderr, "incomplete: %s\n", qPrintable(result->failure));
            return 1;
        }
    }
    std::printf("sign-in flood: %d clients x %d correct sign-ins\n", plan.clients, plan.loginsEach);
    std::printf("  sign-ins               %d in %.3f s: %.1f per second\n", flood.loginsAnswered,
                flood.floodSeconds, flood.loginsPerSecond());
    std::printf("  GET /users/me alone    %lld requests, median %.2f ms, p99 %.2f ms\n",
                qlonglong(alone.probeLatenciesMs.size()), alone.probePercentileMs(50),
                alone.probePercentileMs(99));
    std::printf("  GET /users/me in flood %lld requests, median %.2f ms, p99 %.2f ms\n",
                qlonglong(flood.probeLatenciesMs.size()), flood.probePercentileMs(50),
                flood.probePercentileMs(99));
    const double reference = alone.probePercentileMs(99);
    std::printf("  p99 in flood / alone   %.1f x\n",
                reference > 0 ? flood.probePercentileMs(99) / reference : 0.0);
    return 0;
}
