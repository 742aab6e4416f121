/*
 * Starts the server process, runs its event loop and turns SIGINT or SIGTERM into an orderly quit.
 * main parses the options, initialises password hashing and starts the service, leaving with a
 * nonzero status when one of these fails, and announces the origin only after a successful start.
 * A signal travels as one byte through a socket pair to a notifier in the event loop.
 */
#include "LogPrivacy.h"
#include "Passwords.h"
#include "ServerLog.h"
#include "ServerOptions.h"
#include "Service.h"
#include "ServiceHttpServer.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

using namespace zarimok::server;

namespace {

// The handler writes to index 0 and the notifier reads index 1; global because a signal handler
// receives no context.
int signalPipe[2] = {-1, -1};

// Only async-signal-safe work here: the event loop picks the byte up and quits.
void forwardSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[0], &byte, 1);
}

// SIGINT and SIGTERM end the event loop, so the database closes cleanly.
void quitOnSignals(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        // Takes the byte out, as unread data would keep the notifier firing.
        [[maybe_unused]] const ssize_t read = ::read(signalPipe[1], &byte, 1);
        QCoreApplication::quit();
    });
    // Installed last, once the descriptors are valid and the notifier is listening.
    std::signal(SIGINT, forwardSignal);
    std::signal(SIGTERM, forwardSignal);
}

} // namespace

int main(int argc, char *argv[])
{
    installLogPrivacy();
    raiseOpenFileLimit();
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

    // Declared after app, so it is destroyed before app when main returns.
    Service service(options);
    QString error;
    if (!service.start(&error)) {
        std::fputs(qPrintable(QStringLiteral("zarimok-server: ") + error + u'\n'), stderr);
        return 1;
    }
    std::printf("zarimok-server listening on %s\n", qPrintable(service.origin()));
    // Piped output is block-buffered; flushing lets a waiting parent process see the line at once.
    std::fflush(stdout);

    quitOnSignals(app);
    return app.exec();
}
