import QtQuick
import QtQuick.Templates as T

// A small dark tooltip above its parent. While a menu is open it draws nothing (it would
// cover the menu's entries) and shows again when the menu has closed, if still asked for.
T.ToolTip {
    id: root

    readonly property bool heldBack: OpenMenus.count > 0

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
    opacity: heldBack ? 0 : 1

    contentItem: Text {
        visible: !root.heldBack
        text: root.text
        textFormat: Text.PlainText
        font: root.font
        color: Theme.dcHeader
    }

    background: Rectangle {
        visible: !root.heldBack
        radius: 4
        color: Theme.darkPanel
    }
}
