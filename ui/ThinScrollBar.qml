import QtQuick
import QtQuick.Templates as T

// The thin vertical scrollbar of the named scroll areas: 8 px wide, transparent track,
// a 4 px thumb with 2 px free on every side. Shown while the content overflows.
T.ScrollBar {
    id: root

    orientation: Qt.Vertical
    implicitWidth: 8
    implicitHeight: 8
    padding: 2
    minimumSize: 0.05
    visible: size < 1.0 && policy !== T.ScrollBar.AlwaysOff

    contentItem: Rectangle {
        implicitWidth: 4
        implicitHeight: 4
        radius: 8
        color: Theme.scrollThumb
    }

    background: Item {}
}
