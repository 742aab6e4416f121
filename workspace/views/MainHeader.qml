import QtQuick
import Zarimok.Workspace
import Zarimok.Ui as Ui

// The top of the main column: the open conversation's peer, the selected room, or
// "Zarimok"; and the invite button while a community is loaded.
Item {
    id: root

    // "dm", "text", "voice" or "none".
    required property string kind
    required property string title
    required property bool canInvite

    signal inviteClicked

    implicitHeight: 48
    z: 1

    Ui.BoxShadow {
        anchors.fill: parent
        layers: Ui.Theme.shadowHeader
    }

    Rectangle {
        anchors.fill: parent
        color: Ui.Theme.dcChat
    }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: inviteButton.visible ? inviteButton.left : parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        Ui.Avatar {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.kind === "dm"
            name: root.title
            size: 24
            status: "none"
        }

        Ui.Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.kind === "text" || root.kind === "voice"
            name: root.kind === "voice" ? "volume-2" : "hash"
            size: 24
            width: 24
            height: 24
            color: Ui.Theme.dcMuted
        }

        Text {
            objectName: "mainHeaderTitle"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, parent.width - (root.kind === "none" ? 0 : 32))
            text: root.kind === "none" ? "Zarimok" : root.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Ui.Theme.dcHeader
            font.family: Ui.Theme.fontFamily
            font.pixelSize: Ui.Theme.textBase
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }

    Ui.IconButton {
        id: inviteButton

        objectName: "inviteButton"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        visible: root.canInvite
        title: "Kanala davet et"
        icon.name: "user-plus"
        onClicked: root.inviteClicked()
    }
}
