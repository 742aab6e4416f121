import QtQuick
import QtQuick.Templates as T

// A small dark tooltip above its parent.
T.ToolTip {
    id: root

    x: parent ? (parent.width - implicitWidth) / 2 : 0
    y: -implicitHeight - 6
    delay: 300
    padding: 8
    topPadding: 6
    bottomPadding: 6
    font.family: Theme.fontFamily
    font.pixelSize: Theme.textSm
    font.weight: Font.Medium

    contentItem: Text {
        text: root.text
        textFormat: Text.PlainText
        font: root.font
        color: Theme.dcHeader
    }

    background: Rectangle {
        radius: 4
        color: Theme.darkPanel
    }
}
