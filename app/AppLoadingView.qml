import QtQuick
import Zarimok.Ui as Ui

// Shown while a stored session token is checked with the service.
Rectangle {
    objectName: "appLoadingView"
    color: Ui.Theme.dcChat

    Text {
        anchors.centerIn: parent
        text: "Yükleniyor..."
        textFormat: Text.PlainText
        color: Ui.Theme.dcMuted
        font.family: Ui.Theme.fontFamily
        font.pixelSize: Ui.Theme.textSm
    }
}
