import QtQuick
import Qt5Compat.GraphicalEffects

// The speaking ring of `target`: a 2 px green border on the target and a glow around it
// that pulses every 1.4 s while `active`. Declare it as a sibling before the target, so
// that the glow lies under the target and no clipping parent cuts it off.
Item {
    id: root

    property Item target: null
    property bool active: false
    property real radius: 0

    // 0 at the ends of a period, 1 in its middle.
    property real pulse

    x: target ? target.x : 0
    y: target ? target.y : 0
    width: target ? target.width : 0
    height: target ? target.height : 0
    visible: active && target !== null

    SequentialAnimation on pulse {
        running: root.active
        loops: Animation.Infinite
        onStopped: root.pulse = 0

        NumberAnimation {
            from: 0
            to: 1
            duration: 700
            easing.type: Easing.Bezier
            easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
        }
        NumberAnimation {
            from: 1
            to: 0
            duration: 700
            easing.type: Easing.Bezier
            easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
        }
    }

    RectangularGlow {
        readonly property real grow: 3 * root.pulse
        readonly property real blur: 16 * root.pulse

        x: blur / 2 - grow
        y: blur / 2 - grow
        width: Math.max(0, root.width + 2 * grow - blur)
        height: Math.max(0, root.height + 2 * grow - blur)
        glowRadius: Math.max(0.01, blur)
        spread: 0
        cornerRadius: Math.max(0, root.radius + grow - blur / 2) + blur
        // #23a5591f at rest, #23a55961 at the peak.
        color: Qt.rgba(0x23 / 255, 0xa5 / 255, 0x59 / 255, (0x1f + (0x61 - 0x1f) * root.pulse) / 255)
    }

    // The border belongs on top of the target's content.
    Rectangle {
        parent: root.target
        visible: root.active
        anchors.fill: parent
        z: 1000
        radius: root.radius
        color: "transparent"
        border.width: 2
        border.color: Theme.dcGreen
    }
}
