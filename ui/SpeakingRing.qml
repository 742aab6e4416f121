import QtQuick
import Zarimok.Ui

// The speaking ring of `target`: a 2 px green border on the target and a glow around it
// that pulses every 1.4 s while `active`; the glow is pictures made once per step, which
// every scene graph draws. Declare it as a sibling before the target, so that the glow lies
// under the target and no clipping parent cuts it off.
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

    // Which of the glow's pictures shows: the pulse in whole steps.
    readonly property int step: Math.round(pulse * GlowPictures.steps)
    readonly property var bands: visible ? GlowPictures.bands(step, width, height, radius) : []

    // The glow, as four bands around the target (GlowPictures).
    Repeater {
        model: 4

        delegate: Image {
            required property int index
            // Null until the bands are known, and where two others meet.
            readonly property var band: root.bands && root.bands.length > index
                                        && root.bands[index].source !== "" ? root.bands[index] : null

            visible: band !== null
            x: band ? band.x : 0
            y: band ? band.y : 0
            width: band ? band.width : 0
            height: band ? band.height : 0
            source: band ? band.source : ""
            // Shown at its own size: copied, not smoothed.
            smooth: false
        }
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
