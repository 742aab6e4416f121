import QtQuick
import Zarimok.Workspace
import Zarimok.Ui as Ui

// The heading of the text or the voice rooms in the sidebar. The chevron is decoration:
// sections never collapse. The add button is shown to those who may add rooms.
Column {
    id: root

    // The WorkspaceController.
    required property var workspace
    required property bool voice
    // Space above the heading.
    property int topGap: 0

    readonly property string title: voice ? "Ses kanalları" : "Metin kanalları"
    // The service lets only the owner and admins add rooms.
    readonly property bool canAdd: workspace.canManage

    objectName: voice ? "voiceSection" : "textSection"
    topPadding: topGap
    bottomPadding: 4

    Item {
        id: headerLine

        width: root.width
        height: Math.max(titleRow.implicitHeight, addButton.height)

        HoverHandler {
            id: headerHover
        }

        Row {
            id: titleRow

            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            readonly property color tint: headerHover.hovered ? Ui.Theme.dcText : Ui.Theme.dcMuted

            Ui.Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron-down"
                size: 16
                width: 16
                height: 16
                color: titleRow.tint
            }

            Text {
                objectName: "sectionTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: Ui.TextTools.turkishUpper(root.title)
                textFormat: Text.PlainText
                color: titleRow.tint
                font.family: Ui.Theme.fontFamily
                font.pixelSize: Ui.Theme.textXs
                font.weight: Font.Bold
                font.letterSpacing: Ui.Theme.trackingWide * Ui.Theme.textXs
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }

        Ui.IconButton {
            id: addButton

            objectName: "addRoomButton"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            visible: root.canAdd
            title: "Oda ekle"
            icon.name: "plus"
            icon.width: 16
            icon.height: 16
            icon.color: hovered ? Ui.Theme.dcHeader : Ui.Theme.dcMuted
            background: Item {
                Ui.FocusRing {
                    visible: addButton.visualFocus
                }
            }
            onClicked: root.workspace.openDialog(WorkspaceController.CreateRoom,
                                                 root.voice ? "VOICE" : "TEXT")
        }
    }
}
