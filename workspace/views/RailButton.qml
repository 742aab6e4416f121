import QtQuick
import Zarimok.Workspace
import QtQuick.Templates as T
import Zarimok.Ui as Ui

// A 48 px rail button: a circle at rest that becomes a rounded square in `activeColor`
// while selected or under the pointer. The content (a letter or an icon) is given.
T.AbstractButton {
    id: root

    property string tooltip
    property bool selected: false
    property color restColor: Ui.Theme.dcChat
    property color activeColor: Ui.Theme.dcBrand
    readonly property bool lit: selected || hovered

    implicitWidth: 48
    implicitHeight: 48
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.4

    Accessible.role: Accessible.Button
    Accessible.name: tooltip

    Keys.onReturnPressed: event => {
        root.clicked();
        event.accepted = true;
    }
    Keys.onEnterPressed: event => {
        root.clicked();
        event.accepted = true;
    }

    background: Rectangle {
        radius: root.lit ? 16 : 24
        color: root.lit ? root.activeColor : root.restColor

        Behavior on radius {
            NumberAnimation { duration: 200 }
        }
        Behavior on color {
            ColorAnimation { duration: 200 }
        }

        Ui.FocusRing {
            visible: root.visualFocus
        }
    }

    Ui.ThemeToolTip {
        text: root.tooltip
        visible: root.hovered && root.tooltip !== ""
        // Beside the rail, not over the neighbouring entry.
        x: root.width + 12
        y: (root.height - implicitHeight) / 2
    }
}
