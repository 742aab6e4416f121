import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zarimok.Ui

// One of the two room kinds; `checked` follows the chosen kind, a click asks for this one.
T.AbstractButton {
    id: root

    readonly property color foreground: root.checked ? "white" : root.hovered ? Theme.dcText : Theme.dcMuted

    Layout.fillWidth: true
    Layout.preferredWidth: 1
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    leftPadding: 12
    rightPadding: 12
    topPadding: 8
    bottomPadding: 8
    spacing: 8
    icon.width: 16
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    Accessible.role: Accessible.RadioButton
    Accessible.name: text
    Accessible.checked: checked
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    contentItem: Item {
        implicitHeight: row.implicitHeight

        Row {
            id: row

            anchors.centerIn: parent
            spacing: root.spacing

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                name: root.icon.name
                size: root.icon.width
                color: root.foreground
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.text
                textFormat: Text.PlainText
                color: root.foreground
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textSm

                Behavior on color {
                    ThemeColorAnimation {}
                }
            }
        }
    }

    background: Rectangle {
        radius: 4
        color: root.checked ? Theme.dcBrand : Theme.dcServer

        Behavior on color {
            ThemeColorAnimation {}
        }

        Rectangle {
            anchors.fill: parent
            anchors.margins: -2
            radius: 6
            color: "transparent"
            border.width: 2
            border.color: Theme.dcBrand
            visible: root.visualFocus
        }
    }
}
