import QtQuick
import Zarimok.Workspace
import Zarimok.Ui as Ui

// The rail's create and join buttons: a green icon that turns white on green under the
// pointer. Disabled, it is dimmed and does nothing.
RailButton {
    id: root

    property string iconName
    property int iconSize: 24

    activeColor: Ui.Theme.dcGreen

    contentItem: Item {
        Ui.Icon {
            anchors.centerIn: parent
            name: root.iconName
            size: root.iconSize
            width: root.iconSize
            height: root.iconSize
            color: root.lit ? "white" : Ui.Theme.dcGreen

            Behavior on color {
                ColorAnimation { duration: 200 }
            }
        }
    }
}
