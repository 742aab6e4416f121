// The references for bench/host/footprint.sh: a bare Qt Quick window of the program's size,
// with one rectangle and one text, that prints the moment of its first frame. With the
// argument "moving", a small bar in it grows and shrinks for ever: what any animation at all
// costs on the renderer at hand.

#include "FirstFrame.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <memory>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const bool moving = QCoreApplication::arguments().contains(QStringLiteral("moving"));
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
Window {
    property bool moving: false
    width: 1280
    height: 800
    visible: true
    Rectangle { anchors.fill: parent; color: "#313338" }
    Text { anchors.centerIn: parent; text: "Zarimok"; color: "#949ba4" }
    Rectangle {
        x: 640; y: 700; width: 5; height: 12; color: "#8b7cff"; visible: moving
        SequentialAnimation on height {
            running: moving
            loops: Animation.Infinite
            NumberAnimation { from: 12; to: 48; duration: 600 }
            NumberAnimation { from: 48; to: 12; duration: 600 }
        }
    }
}
)",
                      QUrl());
    std::unique_ptr<QObject> root(
        component.createWithInitialProperties({{QStringLiteral("moving"), moving}}));
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window)
        return 1;
    reportFirstFrame(window);
    return QGuiApplication::exec();
}
