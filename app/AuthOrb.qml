import QtQuick
import Qt5Compat.GraphicalEffects

// A softly blurred disc that drifts 18 px up and back over ten seconds. `phase` is how far
// into its cycle it starts, in milliseconds.
Item {
    id: root

    required property color tint
    required property real diameter
    property int phase: 0

    // The 40 px Gaussian blur of a disc, drawn directly as its radial profile.
    readonly property real blur: 40
    readonly property real reach: root.diameter / 2 + 3 * root.blur
    property real drift: 0
    // A small disc blurred this much never reaches full strength, even at its centre.
    readonly property real centreAlpha: 1 - Math.exp(-Math.pow(root.diameter / 2 / root.blur, 2) / 2)

    width: root.diameter
    height: root.diameter
    opacity: 0.55

    RadialGradient {
        x: (root.width - width) / 2
        y: (root.height - height) / 2 - root.drift
        width: root.reach * 2
        height: root.reach * 2
        horizontalRadius: root.reach
        verticalRadius: root.reach
        gradient: Gradient {
            // Positions are (radius + k * blur) / reach for k = -2 .. 3; the colour follows the
            // normal distribution's tail at k.
            GradientStop { position: 0.0; color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, root.centreAlpha) }
            GradientStop { position: Math.max(0.01, (root.diameter / 2 - 2 * root.blur) / root.reach); color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, Math.min(root.centreAlpha, 0.977)) }
            GradientStop { position: Math.max(0.02, (root.diameter / 2 - root.blur) / root.reach); color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, Math.min(root.centreAlpha, 0.841)) }
            GradientStop { position: (root.diameter / 2) / root.reach; color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.5) }
            GradientStop { position: (root.diameter / 2 + root.blur) / root.reach; color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.159) }
            GradientStop { position: (root.diameter / 2 + 2 * root.blur) / root.reach; color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0.023) }
            GradientStop { position: 1.0; color: Qt.rgba(root.tint.r, root.tint.g, root.tint.b, 0) }
        }
    }

    // A linear clock drives the eased up-and-down cycle, so each orb can start mid-way.
    property real cycle: 0
    NumberAnimation on cycle {
        from: 0
        to: 1
        duration: 10000
        loops: Animation.Infinite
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
