import QtQuick
import QtQuick.Templates as T
import Zarimok.Ui

// The frame every dialog of the window shares: a dimmed layer over the whole window that is
// one "Kapat" button, and a centred panel with the modal shadow. A click on the layer beside
// the panel, or Escape, emits close(); the owner decides whether the dialog goes away.
// Clicks inside the panel stay there. Shown while this item is visible.
Item {
    id: root

    // The panel's size; the layer keeps 16 px free towards every window edge, which is
    // what `roomWidth` and `roomHeight` leave.
    property real panelWidth: roomWidth
    property real panelHeight: roomHeight
    readonly property real roomWidth: Math.max(0, popup.width - 32)
    readonly property real roomHeight: Math.max(0, popup.height - 32)
    readonly property alias panelRadius: panel.radius
    property string backdropName: "dialogBackdrop"
    property string panelName: "dialogPanel"
    default property alias panelContent: panelContent.data

    signal close

    T.Popup {
        id: popup

        parent: T.Overlay.overlay
        visible: root.visible
        modal: true
        dim: false
        // The owner closes the dialog (see close()); the popup never hides itself.
        closePolicy: T.Popup.NoAutoClose
        focus: true
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        padding: 0

        contentItem: Item {
            // Inside the popup, so a modal dialog does not block it; a list opened above the
            // dialog (a drop-down) blocks it and takes Escape for itself.
            Shortcut {
                sequences: [StandardKey.Cancel]
                enabled: popup.opened
                onActivated: root.close()
            }

            T.AbstractButton {
                objectName: root.backdropName
                anchors.fill: parent
                focusPolicy: Qt.NoFocus
                Accessible.role: Accessible.Button
                Accessible.name: "Kapat"
                onClicked: root.close()
                background: Rectangle {
                    color: Theme.backdrop
                }
            }

            BoxShadow {
                x: panel.x
                y: panel.y
                width: panel.width
                height: panel.height
                radius: panel.radius
                layers: Theme.shadowModal
            }

            Rectangle {
                id: panel

                objectName: root.panelName
                anchors.centerIn: parent
                width: root.panelWidth
                height: root.panelHeight
                radius: 8
                color: Theme.dcChannel
                clip: true

                // Keeps clicks on the panel away from the backdrop.
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.AllButtons
                }

                Item {
                    id: panelContent

                    anchors.fill: parent
                }
            }
        }
    }
}
