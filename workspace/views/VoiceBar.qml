import QtQuick
import Zarimok.Workspace
import Zarimok.Ui as Ui

// Under the room list while a voice session is live: which room and community it is in,
// and the way out.
Item {
    id: root

    required property string roomLabel
    required property string channelName

    signal leaveClicked

    implicitHeight: 8 + Math.max(labels.implicitHeight, leaveButton.height) + 8

    Ui.BoxShadow {
        anchors.fill: parent
        layers: Ui.Theme.shadowLift
    }

    Rectangle {
        anchors.fill: parent
        color: Ui.Theme.dcFooter
    }

    Column {
        id: labels

        anchors.left: parent.left
        anchors.right: leaveButton.left
        anchors.margins: 8
        anchors.verticalCenter: parent.verticalCenter

        Row {
            spacing: 4

            Ui.Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "signal"
                size: 16
                width: 16
                height: 16
                color: Ui.Theme.dcGreen
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Voice Connected"
                textFormat: Text.PlainText
                color: Ui.Theme.dcGreen
                font.family: Ui.Theme.fontFamily
                font.pixelSize: 13
                font.weight: Font.Bold
            }
        }

        Text {
            objectName: "voiceBarPlace"
            width: parent.width
            text: root.roomLabel + " / " + root.channelName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Ui.Theme.dcMuted
            font.family: Ui.Theme.fontFamily
            font.pixelSize: 11
        }
    }

    Ui.IconButton {
        id: leaveButton

        objectName: "voiceBarLeaveButton"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        title: "Ayrıl"
        icon.name: "phone-off"
        icon.color: Ui.Theme.dcRed
        onClicked: root.leaveClicked()
    }
}
