import QtQuick

// The colour change of interactive elements: 150 ms, cubic-bezier(0.4, 0, 0.2, 1).
ColorAnimation {
    duration: Theme.motionDuration
    easing.type: Easing.Bezier
    easing.bezierCurve: Theme.motionCurve
}
