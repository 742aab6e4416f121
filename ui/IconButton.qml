import QtQuick
import QtQuick.Templates as T
import Zarimok.Ui

// A 32 x 32 icon button with a tooltip (`title`, and its keyboard `shortcut` if it has one).
// icon.name picks the glyph,
// icon.width its size; a non-transparent icon.color overrides the muted look.
T.AbstractButton {
    id: root

    property string title
    property string shortcut

    readonly property bool hasColorOverride: icon.color.a > 0

    implicitWidth: 32
    implicitHeight: 32
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.4
    icon.width: 20
    icon.height: 20

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: shortcut

    Keys.onReturnPressed: event => {
        root.clicked();
        event.accepted = true;
    }
    Keys.onEnterPressed: event => {
        root.clicked();
        event.accepted = true;
    }

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: root.icon.name
            size: root.icon.width
            color: root.hasColorOverride ? root.icon.color : root.hovered ? Theme.dcText : Theme.dcMuted

            Behavior on color {
                ThemeColorAnimation {}
            }
        }
    }

    background: Rectangle {
        radius: 4
        color: root.hovered ? Theme.dcHover : "transparent"

        Behavior on color {
            ThemeColorAnimation {}
        }

        Rectangle {
            anchors.fill: parent
            anchors.margins: -2
            radius: parent.radius + 2
            color: "transparent"
            border.width: 2
            border.color: Theme.dcBrand
            visible: root.visualFocus
        }
    }

    ThemeToolTip {
        text: root.shortcut === "" ? root.title : root.title + " (" + root.shortcut + ")"
        visible: root.hovered && root.title !== ""
    }
}
