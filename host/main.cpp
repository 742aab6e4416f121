#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Zarimok_HostPlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_AppPlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_UiPlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_VoicePlugin)
Q_IMPORT_QML_PLUGIN(Zarimok_WorkspacePlugin)

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Zarimok/Host/qml/MainWindow.qml")));
    if (engine.rootObjects().isEmpty())
        return 101;
    return app.exec();
}
