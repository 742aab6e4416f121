import QtQuick
import Zarimok.App

// A softly blurred disc that drifts 18 px up and back over ten seconds. `phase` is how far
// into its cycle it starts, in milliseconds. The disc is painted once; the drift only moves
// it, a whole pixel at a time: a step that small is invisible on a disc this soft, and a
// scene graph that repaints only what changed then repaints it a few times a second
// instead of every frame. It stands still while `running` is false.
Item {
    id: root

    required property color tint
    required property real diameter
    property int phase: 0
    property bool running: true

    property real drift: 0

    width: root.diameter
    height: root.diameter
    opacity: 0.55

    SoftDisc {
        x: (root.width - width) / 2
        y: (root.height - height) / 2 - Math.round(root.drift)
        width: implicitWidth
        height: implicitHeight
        tint: root.tint
        diameter: root.diameter
        blur: 40
    }

    // A linear clock drives the eased up-and-down cycle, so each orb can start mid-way.
    property real cycle: 0
    NumberAnimation on cycle {
        from: 0
        to: 1
        duration: 10000
        loops: Animation.Infinite
        paused: !root.running
    }

    AnimationController {
        progress: (root.cycle + root.phase / 10000) % 1
        animation: SequentialAnimation {
            NumberAnimation {
                target: root
                property: "drift"
                from: 0
                to: 18
                duration: 5000
                easing.type: Easing.Bezier
                easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
            }
            NumberAnimation {
                target: root
                property: "drift"
                from: 18
                to: 0
                duration: 5000
                easing.type: Easing.Bezier
                easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
            }
        }
    }
}
