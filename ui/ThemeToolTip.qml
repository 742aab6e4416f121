import QtQuick
import QtQuick.Templates as T

// A small dark tooltip above its parent.
T.ToolTip {
    id: root

    // The template leaves its size to the style: without these it is 0 × 0, which drops the
    // background and the centring.
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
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
