#include "Passwords.h"
#include "ServerLog.h"
#include "ServerOptions.h"
#include "Service.h"

#include <QCoreApplication>
#include <csignal>
#include <cstdio>

using namespace zarimok::server;

namespace {

void quitOnSignal(int)
{
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zarimok-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZARIMOK_VERSION));

    const OptionsOutcome outcome = parseServerOptions(QCoreApplication::arguments());
    if (!outcome.options) {
        std::fputs(qPrintable(outcome.message + u'\n'), outcome.isError ? stderr : stdout);
        return outcome.isError ? 2 : 0;
    }
    if (!initPasswordHashing()) {
        std::fputs("zarimok-server: libsodium failed to initialise\n", stderr);
        return 1;
    }
    const ServerOptions &options = *outcome.options;
    if (options.liveKit.usesDevelopmentCredentials())
        qCWarning(lcServer) << "using the development LiveKit key and secret; pass --livekit-key "
                               "and --livekit-secret for a real media server";

    Service service(options);
    QString error;
    if (!service.start(&error)) {
        std::fputs(qPrintable(QStringLiteral("zarimok-server: ") + error + u'\n'), stderr);
        return 1;
    }
    std::printf("zarimok-server listening on %s\n", qPrintable(service.origin()));
    std::fflush(stdout);

    std::signal(SIGINT, quitOnSignal);
    std::signal(SIGTERM, quitOnSignal);
    return app.exec();
}
