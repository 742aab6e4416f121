import QtQuick
import QtQuick.Window
import Zarimok.App

// The one window. The host creates it with its title and sizes from the fixed
// configuration; the values here only keep the file usable on its own.
Window {
    id: root

    title: "Zarimok"
    width: 1280
    height: 800
    minimumWidth: 900
    minimumHeight: 600
    visible: true

    // While a user is signed in the title counts what waits for him: "(N) Zarimok".
    Binding {
        target: root
        property: "title"
        when: appRoot.session.workspace !== null
        value: appRoot.session.workspace ? appRoot.session.workspace.windowTitle : ""
        restoreMode: Binding.RestoreValue
    }

    AppRoot {
        id: appRoot

        anchors.fill: parent
    }
}
