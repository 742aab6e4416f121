import QtQuick
import Zarimok.Ui as Ui

// The red line above the first message that was unread when the room opened.
Item {
    id: root

    implicitHeight: 24

    Accessible.role: Accessible.Separator
    Accessible.name: label.text

    Rectangle {
        anchors.left: parent.left
        anchors.right: tag.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        height: 1
        color: Ui.Theme.dcRed
    }

    Rectangle {
        id: tag

        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: label.implicitWidth + 8
        height: label.implicitHeight + 2
        radius: 4
        color: Ui.Theme.dcRed

        Text {
            id: label

            anchors.centerIn: parent
            text: "Yeni mesajlar"
            textFormat: Text.PlainText
            color: "white"
            font.family: Ui.Theme.fontFamily
            font.pixelSize: 10
            font.weight: Font.Bold
        }
    }
}
