// The program as it ships, except that it prints the moment of its first frame, so that
// bench/host/footprint.sh can time the start-up and then watch it run.

#include "FirstFrame.h"
#include "HostRun.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Zarimok_HostPlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_AppPlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_VoicePlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_WorkspacePlugin)

int main(int argc, char *argv[])
{
    zarimok::HostHooks hooks;
    hooks.windowCreated = reportFirstFrame;
    return zarimok::runHost(argc, argv, hooks);
}
