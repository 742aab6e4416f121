import QtQuick
import QtQuick.Templates as T
import Zarimok.Ui

// A round control of the stage's bar: white icon, tooltip `title` with its `shortcut`.
T.AbstractButton {
    id: root

    property string iconName
    property string title
    // The window's key for the same action, shown in the tooltip; empty when none.
    property string shortcut
    property bool active: false
    property bool danger: false
    property bool sharing: false

    implicitWidth: 48
    implicitHeight: 48
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: shortcut

    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: root.iconName
            size: 20
            color: "white"
        }
    }

    background: Rectangle {
        radius: width / 2
        color: root.danger ? Theme.dcRed
             : root.sharing ? (root.hovered ? Theme.greenHover : Theme.dcGreen)
             : root.active ? Theme.dcActive
             : root.hovered ? Theme.dcActive : Theme.dcHover
        border.width: root.visualFocus ? 2 : 0
        border.color: Theme.dcLink

        Behavior on color {
            ThemeColorAnimation {}
        }
    }

    ThemeToolTip {
        objectName: "stageButtonTip"
        visible: root.hovered || root.visualFocus
        text: root.shortcut === "" ? root.title : root.title + " (" + root.shortcut + ")"
    }
}
