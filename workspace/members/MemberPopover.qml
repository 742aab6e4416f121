pragma ComponentBehavior: Bound

import QtQuick
import Zarimok.Ui

// The actions on one member, as MemberRules lists them for the viewer.
Item {
    id: root

    // Maps with "action" and "text".
    required property var entries

    signal messageRequested
    signal roleChangeRequested(string role)
    signal removeRequested
    // "Benim için sustur" / "Sesi aç": the member's voice for this user only.
    property bool offersMuteForMe: false
    property bool mutedForMe: false
    signal mutedForMeToggled(bool muted)

    implicitHeight: column.implicitHeight + 8

    BoxShadow {
        anchors.fill: parent
        radius: 4
        layers: Theme.shadowExtraLarge
    }

    Rectangle {
        anchors.fill: parent
        radius: 4
        color: Theme.darkPanel

        // A click on the popover, even on its plain line, never reaches the list below.
        MouseArea {
            anchors.fill: parent
        }
    }

    Column {
        id: column

        x: 4
        y: 4
        width: root.width - 8

        Repeater {
            model: root.entries

            delegate: MemberPopoverEntry {
                required property var modelData

                width: column.width
                kind: modelData.action
                text: modelData.text
                onClicked: {
                    if (kind === "dm")
                        root.messageRequested();
                    else if (kind === "grant")
                        root.roleChangeRequested("admin");
                    else if (kind === "revoke")
                        root.roleChangeRequested("member");
                    else if (kind === "remove")
                        root.removeRequested();
                }
            }
        }

        MemberPopoverEntry {
            visible: root.offersMuteForMe
            width: column.width
            kind: "muteForMe"
            text: root.mutedForMe ? "Sesi aç" : "Benim için sustur"
            onClicked: root.mutedForMeToggled(!root.mutedForMe)
        }
    }
}
