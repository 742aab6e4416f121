#pragma once

#include "HostConfig.h"

#include <QString>
#include <functional>
#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace zarimok {

inline constexpr int kFatalExitStatus = 101;

// "error while running Zarimok: <description>"
QString fatalMessage(const QString &description);

// Sets the application's name, version and organisation as Qt knows them.
void applyIdentity(const AppIdentity &identity);

// Creates the main window from the settings; on failure returns nullptr and
// says why in *error. The caller owns the window.
std::unique_ptr<QQuickWindow> createMainWindow(QQmlEngine &engine, const WindowSettings &settings,
                                               QString *error);

struct HostHooks
{
    // Called once the main window exists, before the event loop starts.
    std::function<void(QQuickWindow *)> windowCreated;
};

// The whole life of the process: configuration, window, event loop. Returns
// the exit status; fatal failures print one line on standard error and
// return kFatalExitStatus.
int runHost(int &argc, char **argv, const HostHooks &hooks = {});

} // namespace zarimok
