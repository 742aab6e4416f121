// Not "pragma ComponentBehavior: Bound": with it, Qt 6.4 cannot make the ListView's section
// headings ("Component is not ready").

import QtQuick
import QtQuick.Templates as T
import Zarimok.Workspace
import Zarimok.Ui

// The members of the selected community in two presence groups, each row with its
// action popover. Draws its inputs and reports the user's clicks by member id; holds
// nothing itself. The member models have the roles "userId", "username", "memberRole"
// and "inVoice".
Item {
    id: root

    required property var onlineMembers
    required property var offlineMembers
    // The signed-in user's id.
    required property string userId
    // The member whose popover is open; empty when none is.
    required property string openMemberId
    required property bool canManage
    // False while the gateway has not confirmed who is online and in voice.
    property bool presenceKnown: true

    signal memberClicked(string memberId)
    signal emptySpaceClicked
    // Escape while a popover is open.
    signal popoverDismissed
    signal messageRequested(string memberId)
    signal roleChangeRequested(string memberId, string role)
    signal removeRequested(string memberId)
    // Members this user has silenced for themself (the voice session's list).
    property var mutedForMe: []
    signal mutedForMeToggled(string memberId, bool muted)

    // Wherever the focus is; a dialog above blocks it and takes Escape for itself.
    Shortcut {
        sequences: [StandardKey.Cancel]
        enabled: root.openMemberId !== ""
        onActivated: root.popoverDismissed()
    }

    MemberGroupsModel {
        id: groups

        first: root.onlineMembers
        second: root.offlineMembers
    }

    // The heading above each presence group.
    Component {
        id: groupHeading

        MemberGroupHeading {
            required property string section

            readonly property bool onlineGroup: section === "true"

            objectName: onlineGroup ? "onlineHeading" : "offlineHeading"
            x: 16
            width: scroller.rowWidth
            topGap: onlineGroup ? 8 : 16
            text: onlineGroup ? MemberRules.groupHeading("Çevrimiçi", root.onlineMembers.count)
                              : MemberRules.groupHeading("Çevrimdışı", root.offlineMembers.count)
        }
    }

    // Rows are made only for what is on screen: a community may have thousands of members.
    ListView {
        id: scroller

        objectName: "memberListScroller"
        // Rows and headings stand 16 px in from either side.
        readonly property real rowWidth: width - 32

        anchors.fill: parent
        topMargin: 16
        bottomMargin: 16
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: groups

        T.ScrollBar.vertical: ThinScrollBar {}

        // Beneath the rows: a click that no row or popover took lands here.
        MouseArea {
            objectName: "memberListEmptySpace"
            parent: scroller.contentItem
            z: -1
            y: scroller.originY - scroller.topMargin
            width: scroller.width
            height: Math.max(scroller.height, scroller.contentHeight + scroller.topMargin
                             + scroller.bottomMargin)
            onClicked: root.emptySpaceClicked()
        }

        section.property: "online"
        section.delegate: groupHeading

        delegate: MemberRow {
            required property string userId
            required property string username
            required property string memberRole
            required property bool inVoice
            required online
            required property int index

            readonly property int groupIndex: online ? index : index - root.onlineMembers.count

            x: 16
            width: scroller.rowWidth
            topGap: groupIndex > 0 ? 2 : 0
            name: username
            role: memberRole
            self: userId === root.userId
            voice: online && inVoice
            presenceKnown: root.presenceKnown
            open: userId === root.openMemberId
            canAdmin: MemberRules.canAdmin(root.canManage, memberRole, userId === root.userId)
            onOpenRequested: root.memberClicked(userId)
            onMessageRequested: root.messageRequested(userId)
            onRoleChangeRequested: newRole => root.roleChangeRequested(userId, newRole)
            onRemoveRequested: root.removeRequested(userId)
            offersMuteForMe: userId !== root.userId
            mutedForMe: root.mutedForMe.indexOf(userId) >= 0
            onMutedForMeToggled: muted => root.mutedForMeToggled(userId, muted)
        }
    }
}
