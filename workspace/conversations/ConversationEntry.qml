import QtQuick
import QtQuick.Templates as T
import Zarimok.Workspace
import Zarimok.Ui as Ui

// One conversation in "Direkt Mesajlar": the peer's avatar and name, the time of the last
// message and the unread count.
T.AbstractButton {
    id: root

    required property string peerName
    required property string lastMessageTime
    required property int unreadCount
    required property string accessibleName
    required property bool active

    implicitWidth: 224
    implicitHeight: 42
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: root.accessibleName
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    background: Rectangle {
        radius: 4
        color: root.active ? Ui.Theme.dcActive : root.hovered ? Ui.Theme.dcHover : "transparent"

        Ui.FocusRing {
            visible: root.visualFocus
        }
    }

    contentItem: Item {
        Ui.Avatar {
            id: avatar

            x: 8
            anchors.verticalCenter: parent.verticalCenter
            name: root.peerName
            size: 32
            status: "none"
        }

        Column {
            anchors.left: avatar.right
            anchors.leftMargin: 12
            anchors.right: badge.visible ? badge.left : parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter

            Text {
                objectName: "conversationName"
                width: parent.width
                text: root.peerName
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: root.unreadCount > 0 || root.active ? Ui.Theme.dcHeader : Ui.Theme.dcText
                font.family: Ui.Theme.fontFamily
                font.pixelSize: Ui.Theme.textBase
                font.weight: root.unreadCount > 0 ? Font.DemiBold : Font.Medium
            }

            Text {
                objectName: "conversationTime"
                width: parent.width
                visible: text !== ""
                text: root.lastMessageTime
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Ui.Theme.dcMuted
                font.family: Ui.Theme.fontFamily
                font.pixelSize: Ui.Theme.textXs
            }
        }

        UnreadBadge {
            id: badge

            objectName: "conversationBadge"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            visible: root.unreadCount > 0
            count: root.unreadCount
        }
    }
}
