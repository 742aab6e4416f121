import QtQuick
import Qt5Compat.GraphicalEffects

// Faint 48 px grid lines over the whole screen, fading out from the centre: fully visible in
// the middle, gone at 78 % of the way to the farthest corner.
Item {
    id: root

    readonly property int step: 48
    readonly property color lineColor: "#09ffffff"

    Item {
        id: lines
        anchors.fill: parent
        visible: false

        Repeater {
            model: Math.ceil(root.width / root.step)
            Rectangle {
                required property int index
                x: index * root.step
                width: 1
                height: lines.height
                color: root.lineColor
            }
        }
        Repeater {
            model: Math.ceil(root.height / root.step)
            Rectangle {
                required property int index
                y: index * root.step
                width: lines.width
                height: 1
                color: root.lineColor
            }
        }
    }

    RadialGradient {
        id: fade
        anchors.fill: parent
        visible: false
        horizontalRadius: Math.sqrt(root.width * root.width + root.height * root.height) / 2
        verticalRadius: horizontalRadius
        gradient: Gradient {
            GradientStop { position: 0.0; color: "black" }
            GradientStop { position: 0.78; color: "transparent" }
        }
    }

    OpacityMask {
        anchors.fill: parent
        source: lines
        maskSource: fade
    }
}
