// The reference for bench/host/footprint.sh: a bare Qt Quick window of the program's size,
// with one rectangle and one text, that prints the moment of its first frame.

#include "FirstFrame.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <memory>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
import QtQuick
Window {
    width: 1280
    height: 800
    visible: true
    Rectangle { anchors.fill: parent; color: "#313338" }
    Text { anchors.centerIn: parent; text: "Zarimok"; color: "#949ba4" }
}
)",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window)
        return 1;
    reportFirstFrame(window);
    return QGuiApplication::exec();
}
