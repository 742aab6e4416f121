import QtQuick
import QtQuick.Templates as T
import Zarimok.Ui

// The settings dialog's round close button.
T.AbstractButton {
    id: root

    objectName: "settingsCloseButton"
    implicitWidth: 32
    implicitHeight: 32
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: "Kapat"
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: "x"
            size: 20
            color: root.hovered ? Theme.dcHeader : Theme.dcMuted

            Behavior on color {
                ThemeColorAnimation {}
            }
        }
    }

    background: Rectangle {
        radius: 16
        color: Theme.dcServer

        Rectangle {
            anchors.fill: parent
            anchors.margins: -2
            radius: 18
            color: "transparent"
            border.width: 2
            border.color: Theme.dcBrand
            visible: root.visualFocus
        }
    }
}
