import QtQuick
import Zarimok.Workspace

// The white bar at the rail's left edge beside an entry: 40 px when selected, else 20 px,
// pushed 8 px out of sight and transparent unless the pointer is over the entry.
Rectangle {
    id: root

    property bool selected: false
    property bool pointerOver: false
    readonly property bool shown: selected || pointerOver

    width: 8
    height: selected ? 40 : 20
    radius: 4
    // The left half lies beyond the rail's edge, so only a 4 px bar with a rounded right
    // end shows.
    x: shown ? -4 : -12
    opacity: shown ? 1 : 0
    color: "white"

    Behavior on height {
        NumberAnimation { duration: 300 }
    }
    Behavior on x {
        NumberAnimation { duration: 300 }
    }
    Behavior on opacity {
        NumberAnimation { duration: 300 }
    }
}
