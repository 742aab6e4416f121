pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Zarimok.Workspace
import Zarimok.Ui

// What the user can do with the selected community from its header: for now leaving it,
// which its owner cannot. Closes on a click outside it and on Escape.
T.Popup {
    id: root

    signal leaveRequested

    padding: 4
    implicitWidth: 224
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent

    background: Item {
        BoxShadow {
            anchors.fill: parent
            radius: 4
            layers: Theme.shadowExtraLarge
        }

        Rectangle {
            anchors.fill: parent
            radius: 4
            color: Theme.darkPanel
        }
    }

    contentItem: Column {
        MemberPopoverEntry {
            id: leaveEntry

            width: parent.width
            kind: "leave"
            text: "Üst kanaldan ayrıl"
            focus: true
            onClicked: {
                root.close();
                root.leaveRequested();
            }
        }
    }
}
