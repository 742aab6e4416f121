pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zarimok.Workspace
import Zarimok.Ui

// One member: avatar, name in the colour of the first rule that applies, presence line;
// a click asks for the action popover, which hangs below the row while `open`.
Item {
    id: root

    required property string name
    // "owner", "admin" or "member".
    required property string role
    property bool self: false
    property bool online: true
    property bool voice: false
    // False while the gateway has not confirmed presence: an online row's dot and status line
    // are then drawn faded, since they may be out of date.
    property bool presenceKnown: true
    property bool open: false
    property bool canAdmin: false
    property int topGap: 0

    signal openRequested
    signal messageRequested
    signal roleChangeRequested(string role)
    signal removeRequested
    // The popover's "Benim için sustur" entry, for anyone but the user.
    property bool offersMuteForMe: false
    property bool mutedForMe: false
    signal mutedForMeToggled(bool muted)

    readonly property color nameColor: {
        switch (MemberRules.nameTone(root.online, root.role, root.self)) {
        case MemberRules.Muted:
            return Theme.dcMuted;
        case MemberRules.Owner:
            return Theme.dcRed;
        case MemberRules.Admin:
            return Theme.idle;
        case MemberRules.Self:
            return Theme.dcBrand;
        default:
            return Theme.dcGreen;
        }
    }
    readonly property bool marked: root.self || root.open
    readonly property bool presenceFaded: root.online && !root.presenceKnown

    implicitHeight: topGap + button.implicitHeight
    // The open popover lies over the rows that follow.
    z: open ? 1 : 0

    T.AbstractButton {
        id: button

        objectName: "memberRow"
        y: root.topGap
        width: root.width
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        leftPadding: 8
        rightPadding: 8
        topPadding: 6
        bottomPadding: 6
        opacity: root.online ? 1 : 0.6
        implicitHeight: implicitContentHeight + topPadding + bottomPadding
        Accessible.role: Accessible.Button
        Accessible.name: root.name + ", " + status.text
        onClicked: root.openRequested()
        Keys.onReturnPressed: root.openRequested()
        Keys.onEnterPressed: root.openRequested()

        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }

        contentItem: RowLayout {
            spacing: 12

            Avatar {
                name: root.name
                size: 32
                status: root.online ? "online" : "offline"
                ring: root.marked ? Theme.dcActive : Theme.dcChannel
                dotDimmed: root.presenceFaded
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0

                Text {
                    objectName: "memberName"
                    Layout.fillWidth: true
                    text: root.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: root.nameColor
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    lineHeight: Theme.leadingTight
                }

                Text {
                    id: status

                    objectName: "memberStatus"
                    Layout.fillWidth: true
                    text: MemberRules.statusText(root.online, root.voice)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.dcMuted
                    opacity: root.presenceFaded ? 0.5 : 1
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                    lineHeight: Theme.leadingTight
                }
            }
        }

        background: Rectangle {
            radius: 4
            color: root.marked ? Theme.dcActive : button.hovered ? Theme.dcHover : "transparent"

            Behavior on color {
                ThemeColorAnimation {}
            }

            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: "transparent"
                border.width: 2
                border.color: Theme.dcBrand
                visible: button.visualFocus
            }
        }
    }

    MemberPopover {
        objectName: "memberPopover"
        visible: root.open
        x: 8
        y: button.y + button.height + 4
        width: root.width - 16
        entries: MemberRules.popoverEntries(root.self, root.canAdmin, root.role)
        onMessageRequested: root.messageRequested()
        onRoleChangeRequested: role => root.roleChangeRequested(role)
        onRemoveRequested: root.removeRequested()
        offersMuteForMe: root.offersMuteForMe
        mutedForMe: root.mutedForMe
        onMutedForMeToggled: muted => root.mutedForMeToggled(muted)
    }
}
