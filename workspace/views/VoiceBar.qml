import QtQuick
import Zarimok.Workspace
import Zarimok.Ui as Ui
import Zarimok.Voice

// Under the room list from the double click on a voice room on: how the media connection
// stands (joining, connected, regaining it, lost), which room and community it is for, and
// the ways out: leaving, and once lost, joining again.
Item {
    id: root

    required property VoiceSession voice

    signal leaveClicked
    signal rejoinClicked(string roomId)

    readonly property var place: root.voice.targetRoom
    readonly property bool lost: root.voice.state === VoiceSession.Lost
    readonly property color statusColor: {
        switch (root.voice.state) {
        case VoiceSession.Connected:
            return Ui.Theme.dcGreen;
        case VoiceSession.Lost:
            return Ui.Theme.dcRed;
        case VoiceSession.Reconnecting:
            return "#f0b232"; // a warning, between the green and the red
        default:
            return Ui.Theme.dcMuted;
        }
    }

    implicitHeight: 8 + Math.max(labels.implicitHeight, leave.height) + 8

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
        anchors.right: leave.left
        anchors.margins: 8
        anchors.verticalCenter: parent.verticalCenter

        Row {
            spacing: 4

            SignalBars {
                objectName: "voiceBarSignal"
                anchors.verticalCenter: parent.verticalCenter
                quality: root.voice.quality
                tip: root.voice.qualityText
                color: root.statusColor
            }

            Text {
                objectName: "voiceBarStatus"
                anchors.verticalCenter: parent.verticalCenter
                text: root.voice.statusText
                textFormat: Text.PlainText
                color: root.statusColor
                font.family: Ui.Theme.fontFamily
                font.pixelSize: 13
                font.weight: Font.Bold
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Text {
            objectName: "voiceBarPlace"
            width: parent.width
            text: root.place ? root.place.roomLabel + " / " + root.place.channelName : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Ui.Theme.dcMuted
            font.family: Ui.Theme.fontFamily
            font.pixelSize: 11
        }

        // Below the lines, so that the status keeps its width.
        Item {
            visible: root.lost
            width: parent.width
            height: rejoin.height + 6

            Ui.Button {
                id: rejoin

                objectName: "voiceBarRejoinButton"
                y: 6
                variant: "secondary"
                size: "sm"
                text: "Yeniden bağlan"
                onClicked: root.rejoinClicked(root.place.roomId)
            }
        }
    }

    Ui.IconButton {
        id: leave

        objectName: "voiceBarLeaveButton"
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        title: "Ayrıl"
        shortcut: "Ctrl+Shift+E"
        icon.name: "phone-off"
        icon.color: Ui.Theme.dcRed
        onClicked: root.leaveClicked()
    }
}
