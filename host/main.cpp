/*
 * Links the statically built QML modules into the program and returns runHost's result as exit
 * code.
 */
#include "HostRun.h"

#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Zarimok_HostPlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_AppPlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_VoicePlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_WorkspacePlugin)

int main(int argc, char *argv[])
{
    return zarimok::runHost(argc, argv);
}
