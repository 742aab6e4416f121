import QtQuick
import QtQuick.Window
import Zarimok.App

Window {
    id: root
    title: "Zarimok"
    width: 1280
    height: 800
    minimumWidth: 900
    minimumHeight: 600
    visible: true

    AppRoot {
        anchors.fill: parent
    }
}
