import QtQuick
import QtQuick.Templates as T
import Zarimok.Workspace
import Zarimok.Ui as Ui

// The rail's top entry: the logo as a button that opens "Direkt Mesajlar", with the number
// of unread direct messages as a badge.
Item {
    id: root

    required property bool selected
    required property int unread

    signal clicked

    implicitWidth: 72
    implicitHeight: 48

    RailIndicator {
        anchors.verticalCenter: parent.verticalCenter
        selected: root.selected
        pointerOver: button.hovered
    }

    T.AbstractButton {
        id: button

        objectName: "logoButton"
        anchors.centerIn: parent
        width: 48
        height: 48
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.Button
        Accessible.name: root.unread > 0 ? "Direkt Mesajlar, " + root.unread + " okunmamış mesaj"
                                         : "Direkt Mesajlar"
        onClicked: root.clicked()
        Keys.onReturnPressed: root.clicked()
        Keys.onEnterPressed: root.clicked()

        contentItem: RoundedLogo {
            radius: 16
        }

        background: Ui.FocusRing {
            visible: button.visualFocus
        }

        Ui.ThemeToolTip {
            text: "Direkt Mesajlar"
            visible: button.hovered
            x: button.width + 12
            y: (button.height - implicitHeight) / 2
        }
    }

    UnreadBadge {
        objectName: "logoBadge"
        visible: root.unread > 0
        count: root.unread
        // On the logo's lower right corner, ringed in the rail's colour.
        x: button.x + button.width - width + 4
        y: button.y + button.height - height + 4
        border.width: 3
        border.color: Ui.Theme.dcServer
    }
}
