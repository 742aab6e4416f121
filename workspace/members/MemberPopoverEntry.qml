import QtQuick
import QtQuick.Templates as T
import Zarimok.Ui

// One line of the member popover. "self" is a plain muted line without an action.
T.AbstractButton {
    id: root

    // "dm", "grant", "revoke", "remove", "muteForMe" or "self"; the community menu's "leave".
    property string kind

    readonly property bool plain: kind === "self"
    readonly property bool brandHover: kind === "dm" || kind === "grant"
    // Removing a member cannot be undone from here: drawn in red.
    readonly property bool danger: kind === "remove" || kind === "leave"

    objectName: "popoverEntry_" + kind
    enabled: !plain
    hoverEnabled: true
    focusPolicy: plain ? Qt.NoFocus : Qt.StrongFocus
    leftPadding: 8
    rightPadding: 8
    topPadding: 6
    bottomPadding: 6
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    Accessible.role: plain ? Accessible.StaticText : Accessible.Button
    Accessible.name: text
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    HoverHandler {
        cursorShape: root.plain ? Qt.ArrowCursor : Qt.PointingHandCursor
    }

    contentItem: Text {
        text: root.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignLeft
        color: root.plain ? Theme.dcMuted : root.hovered && (root.brandHover || root.danger) ? "white" : root.danger ? Theme.dcRed : Theme.dcText
        font.family: Theme.fontFamily
        font.pixelSize: root.plain ? Theme.textXs : 13
    }

    background: Rectangle {
        radius: 4
        color: !root.hovered || root.plain ? "transparent" : root.brandHover ? Theme.dcBrand : root.danger ? Theme.dcRed : Theme.dcHover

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
