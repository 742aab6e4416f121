import QtQuick
import QtQuick.Templates as T
import Zarimok.Ui

// One tab of the settings dialog's left column.
T.AbstractButton {
    id: root

    property bool active: false

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    leftPadding: 8
    rightPadding: 8
    topPadding: 6
    bottomPadding: 6
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    Accessible.role: Accessible.PageTab
    Accessible.name: text
    Accessible.selected: active
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    contentItem: Text {
        text: root.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignLeft
        color: root.active ? Theme.dcHeader : root.hovered ? Theme.dcText : Theme.dcMuted
        font.family: Theme.fontFamily
        font.pixelSize: Theme.textBase

        Behavior on color {
            ThemeColorAnimation {}
        }
    }

    background: Rectangle {
        radius: 4
        color: root.active ? Theme.dcActive : root.hovered ? Theme.dcHover : "transparent"

        Behavior on color {
            ThemeColorAnimation {}
        }

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "transparent"
            border.width: 2
            border.color: Theme.dcBrand
            visible: root.visualFocus
        }
    }
}
