import QtQuick

// Size and opacity changes of interactive elements, timed like the colour changes.
NumberAnimation {
    duration: Theme.motionDuration
    easing.type: Easing.Bezier
    easing.bezierCurve: Theme.motionCurve
}
