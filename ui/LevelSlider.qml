import QtQuick
import QtQuick.Templates as T

// The volume slider look: an 8 px rounded track, a green fill over `fillPercent` of the
// width (the view decides what it shows) and a white 16 px thumb.
T.Slider {
    id: root

    property real fillPercent: 100

    orientation: Qt.Horizontal
    hoverEnabled: true
    padding: 0
    implicitWidth: 200
    implicitHeight: 16

    background: Item {
        x: root.leftPadding
        width: root.availableWidth
        height: root.height

        Rectangle {
            id: track

            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: 8
            radius: 4
            color: root.hovered ? "#2effffff" : "#24ffffff"

            Rectangle {
                width: track.width * Math.max(0, Math.min(100, root.fillPercent)) / 100
                height: track.height
                radius: track.radius
                color: root.hovered ? Theme.sliderFillHover : Theme.dcGreen
            }
        }
    }

    handle: Item {
        x: root.leftPadding + root.visualPosition * (root.availableWidth - width)
        y: root.topPadding + (root.availableHeight - height) / 2
        implicitWidth: 16
        implicitHeight: 16

        BoxShadow {
            anchors.fill: parent
            radius: 8
            layers: [{ x: 0, y: 1, blur: 6, spread: 0, color: "#73000000" }]
        }

        Rectangle {
            anchors.fill: parent
            radius: 8
            color: "white"
        }
    }
}
