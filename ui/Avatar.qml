import QtQuick
import QtQuick.Layouts
import Zarimok.Ui

// A round letter avatar in the name's colour, with an optional status dot that looks
// cut out of the `ring` colour it sits on. `status`: "online", "idle", "offline" or "none".
// `dotDimmed` fades the dot into the ring colour, for a status that is not known right now.
Item {
    id: root

    property string name
    property real size: 32
    property string status: "online"
    property color ring: Theme.dcFooter
    property bool dotDimmed: false

    readonly property color dotColor: status === "online" ? Theme.dcGreen
                                    : status === "idle" ? Theme.idle
                                    : status === "offline" ? Theme.offline
                                    : "transparent"
    readonly property bool hasDot: status === "online" || status === "idle" || status === "offline"
    readonly property real letterSize: 0.42 * size

    implicitWidth: size
    implicitHeight: size
    // The circle never shrinks inside a layout.
    Layout.minimumWidth: size
    Layout.minimumHeight: size
    Accessible.role: Accessible.Graphic
    Accessible.name: name

    Rectangle {
        id: circle

        objectName: "avatarCircle"
        width: root.size
        height: root.size
        radius: root.size / 2
        color: TextTools.avatarColor(root.name)

        Text {
            objectName: "avatarLetter"
            anchors.centerIn: parent
            text: TextTools.initialLetter(root.name)
            textFormat: Text.PlainText
            color: "white"
            font.family: Theme.fontFamily
            font.weight: Font.Medium
            // Pixel sizes are whole numbers; the scale makes up the exact 0.42 x size.
            font.pixelSize: Math.max(1, Math.floor(root.letterSize))
            scale: root.letterSize / font.pixelSize
        }
    }

    Rectangle {
        id: dot

        readonly property int diameter: TextTools.avatarDotDiameter(root.size)

        objectName: "avatarDot"
        visible: root.hasDot
        width: diameter
        height: diameter
        radius: diameter / 2
        // Right and bottom edges 1 px beyond the circle's.
        x: root.size - diameter + 1
        y: root.size - diameter + 1
        color: root.dotDimmed ? Qt.tint(root.dotColor, Qt.rgba(root.ring.r, root.ring.g, root.ring.b, 0.7))
                              : root.dotColor
        border.width: 3
        border.color: root.ring
    }
}
