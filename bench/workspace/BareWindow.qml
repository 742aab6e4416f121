import QtQuick

// The reference window: one rectangle that the benchmark moves.
Rectangle {
    color: "#313338"

    Rectangle {
        objectName: "moving"
        width: 200
        height: 80
        color: "#5865f2"
    }
}
