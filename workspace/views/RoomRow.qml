import QtQuick
import Zarimok.Workspace
import QtQuick.Templates as T
import Zarimok.Ui as Ui

// One room in the sidebar: the room button, and a delete button shown while the pointer
// is over the row when the user may delete it. `icon`: "text" or "voice".
Item {
    id: root

    required property string name
    property string icon: "text"
    property bool active: false
    property int unread: 0
    // The unread messages include one that mentions the user: the badge says so.
    property bool mention: false
    property bool canDelete: false
    // Whether a double click does something (voice rooms join on it).
    property bool acceptsDoubleClick: false

    signal clicked
    signal doubleClicked
    signal deleteClicked

    readonly property bool hasUnread: unread > 0
    readonly property bool pointerOver: rowHover.hovered

    implicitWidth: 224
    implicitHeight: roomButton.implicitHeight

    HoverHandler {
        id: rowHover
    }

    T.AbstractButton {
        id: roomButton

        objectName: "roomButton"
        anchors.left: parent.left
        anchors.right: parent.right
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        leftPadding: 8
        rightPadding: 8 + (deleteButton.visible ? deleteButton.width + 4 : 0)
        topPadding: 6
        bottomPadding: 6
        implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding

        readonly property color textColor: root.active || root.hasUnread ? Ui.Theme.dcHeader
                                           : hovered ? Ui.Theme.dcText : Ui.Theme.dcMuted

        Accessible.role: Accessible.Button
        Accessible.name: root.name
        Accessible.description: (root.hasUnread ? unreadBadge.number + " okunmamış" : "")
                                + (root.mention ? (root.hasUnread ? ", " : "") + "senden bahsedildi" : "")

        // From the keyboard, Enter on a voice room does what a double click does.
        function activate() {
            root.clicked();
            if (root.acceptsDoubleClick)
                root.doubleClicked();
        }

        onClicked: root.clicked()
        onDoubleClicked: root.doubleClicked()
        Keys.onReturnPressed: event => {
            activate();
            event.accepted = true;
        }
        Keys.onEnterPressed: event => {
            activate();
            event.accepted = true;
        }

        contentItem: Item {
            implicitHeight: Math.max(roomIcon.height, roomName.implicitHeight, unreadBadge.implicitHeight)

            Ui.Icon {
                id: roomIcon

                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                name: root.icon === "voice" ? "volume-2" : "hash"
                size: 20
                width: 20
                height: 20
                opacity: 0.7
                color: roomButton.textColor
            }

            Text {
                id: roomName

                objectName: "roomName"
                anchors.left: roomIcon.right
                anchors.leftMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width - x
                                - (unreadBadge.visible ? unreadBadge.width + 8 : 0))
                text: root.name
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Ui.Theme.fontFamily
                font.pixelSize: Ui.Theme.textBase
                font.weight: root.hasUnread ? Font.DemiBold : Font.Medium
                color: roomButton.textColor

                Behavior on color {
                    Ui.ThemeColorAnimation {}
                }
            }

            UnreadBadge {
                id: unreadBadge

                objectName: "unreadBadge"
                anchors.left: roomName.right
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                visible: root.hasUnread || root.mention
                count: root.unread
                mention: root.mention
            }
        }

        background: Rectangle {
            radius: 4
            color: root.active ? Ui.Theme.dcActive
                               : roomButton.hovered ? Ui.Theme.dcHover : "transparent"

            Behavior on color {
                Ui.ThemeColorAnimation {}
            }

            Ui.FocusRing {
                visible: roomButton.visualFocus
            }
        }
    }

    Ui.IconButton {
        id: deleteButton

        objectName: "deleteRoomButton"
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        width: 20
        height: 20
        // Keyboard users reach it while the row has focus.
        visible: root.canDelete && (root.pointerOver || roomButton.activeFocus || activeFocus)
        title: "Odayı sil"
        icon.name: "trash-2"
        icon.width: 14
        icon.height: 14
        icon.color: hovered ? Ui.Theme.dcRed : Ui.Theme.dcMuted
        onClicked: root.deleteClicked()
    }
}
