import QtQuick

// A row of 18 bars rising and falling one after another: decoration only. The bars stand
// still while `running` is false.
Row {
    id: root

    property bool running: true

    height: 56
    spacing: 6
    opacity: 0.55
    Accessible.ignored: true

    Repeater {
        model: 18

        Item {
            id: slot
            required property int index
            width: 5
            height: root.height

            Rectangle {
                id: bar
                anchors.bottom: parent.bottom
                width: 5
                height: 16 // resting height until this bar's turn comes
                radius: 2.5
                gradient: Gradient {
                    GradientStop { position: 0.0; color: "#8b7cff" }
                    GradientStop { position: 1.0; color: "#00a8fc" }
                }

                SequentialAnimation {
                    running: true
                    paused: !root.running
                    PauseAnimation { duration: slot.index * 80 }
                    SequentialAnimation {
                        loops: Animation.Infinite
                        NumberAnimation {
                            target: bar
                            property: "height"
                            from: 12
                            to: 48
                            duration: 600
                            easing.type: Easing.Bezier
                            easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
                        }
                        NumberAnimation {
                            target: bar
                            property: "height"
                            from: 48
                            to: 12
                            duration: 600
                            easing.type: Easing.Bezier
                            easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
                        }
                    }
                }
            }
        }
    }
}
