import QtQuick
import Zarimok.Workspace
import Zarimok.Ui as Ui

// Main area of a voice room the user is not connected to.
Item {
    Column {
        anchors.centerIn: parent
        spacing: 12

        Ui.Icon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "volume-2"
            size: 64
            width: 64
            height: 64
            opacity: 0.4
            color: Ui.Theme.dcMuted
        }

        Text {
            objectName: "voiceRoomHint"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Ses kanalına girmek için çift tıkla"
            textFormat: Text.PlainText
            color: Ui.Theme.dcMuted
            font.family: Ui.Theme.fontFamily
            font.pixelSize: Ui.Theme.textBase
        }
    }
}
