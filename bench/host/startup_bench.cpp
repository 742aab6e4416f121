// The program as it ships, except that it prints the moment of its first
// frame and then quits, so that a script can time the start-up.

#include "HostRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <atomic>
#include <chrono>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(Zarimok_HostPlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_AppPlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_VoicePlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_WorkspacePlugin)

int main(int argc, char *argv[])
{
    QElapsedTimer sinceMain;
    sinceMain.start();
    static std::atomic_bool reported{false};

    zarimok::HostHooks hooks;
    hooks.windowCreated = [&sinceMain](QQuickWindow *window) {
        // Direct: frameSwapped comes from the render thread, and the figure
        // should not include the trip back to the UI thread.
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [&sinceMain] {
                if (reported.exchange(true))
                    return;
                const auto now = std::chrono::system_clock::now().time_since_epoch();
                std::printf("first-frame-epoch-ns %lld\n",
                            static_cast<long long>(
                                std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
                std::printf("first-frame-since-main-ms %.1f\n", sinceMain.nsecsElapsed() / 1e6);
                std::fflush(stdout);
                QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
            },
            Qt::DirectConnection);
    };
    return zarimok::runHost(argc, argv, hooks);
}
