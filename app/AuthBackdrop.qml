import QtQuick
import Qt5Compat.GraphicalEffects

// The sign-in screen's base colour with its two coloured glows; the first one lies on top.
Rectangle {
    id: root
    color: "#14151a"

    RadialGradient {
        // Bottom right, sky blue.
        anchors.fill: parent
        horizontalOffset: root.width * 1.10 - root.width / 2
        verticalOffset: root.height * 1.10 - root.height / 2
        horizontalRadius: 900
        verticalRadius: 520
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#2e00a8fc" }
            GradientStop { position: 0.5; color: "#0000a8fc" }
        }
    }

    RadialGradient {
        // Top left, violet.
        anchors.fill: parent
        horizontalOffset: root.width * 0.12 - root.width / 2
        verticalOffset: root.height * -0.10 - root.height / 2
        horizontalRadius: 1200
        verticalRadius: 700
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#6b7056e3" }
            GradientStop { position: 0.55; color: "#007056e3" }
        }
    }
}
