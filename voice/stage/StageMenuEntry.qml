import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zarimok.Ui

// One choice of a stage menu: a title line and, when given, a detail line.
T.AbstractButton {
    id: root

    property string title
    property string detail

    Layout.fillWidth: true
    implicitWidth: column.implicitWidth + 24
    implicitHeight: column.implicitHeight + 16
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.MenuItem
    Accessible.name: title

    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    background: Rectangle {
        radius: 6
        color: root.hovered || root.visualFocus ? Theme.dcHover : "transparent"
    }

    contentItem: Item {
        ColumnLayout {
            id: column

            x: 12
            y: 8
            width: root.width - 24
            spacing: 0

            Text {
                Layout.fillWidth: true
                text: root.title
                textFormat: Text.PlainText
                color: Theme.dcHeader
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textSm
                font.weight: Font.DemiBold
            }

            Text {
                Layout.fillWidth: true
                visible: root.detail.length > 0
                text: root.detail
                textFormat: Text.PlainText
                color: Theme.dcMuted
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textXs
            }
        }
    }
}
