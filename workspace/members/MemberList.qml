pragma ComponentBehavior: Bound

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
    // Members this user has silenced for themself (the voice session's list).
    property var mutedForMe: []
    signal mutedForMeToggled(string memberId, bool muted)

    // Wherever the focus is; a dialog above blocks it and takes Escape for itself.
    Shortcut {
        sequences: [StandardKey.Cancel]
        enabled: root.openMemberId !== ""
        onActivated: root.popoverDismissed()
    }

    Flickable {
        id: scroller

        objectName: "memberListScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        T.ScrollBar.vertical: ThinScrollBar {}

        // Beneath the rows: a click that no row or popover took lands here.
        MouseArea {
            objectName: "memberListEmptySpace"
            width: scroller.width
            height: Math.max(scroller.height, scroller.contentHeight)
            onClicked: root.emptySpaceClicked()
        }

        Column {
            id: column

            x: 16
            y: 16
            width: scroller.width - 32

            MemberGroupHeading {
                objectName: "onlineHeading"
                visible: root.onlineMembers.count > 0
                width: column.width
                topGap: 8
                text: MemberRules.groupHeading("Çevrimiçi", root.onlineMembers.count)
            }

            Repeater {
                model: root.onlineMembers

                delegate: MemberRow {
                    required property string userId
                    required property string username
                    required property string memberRole
                    required property bool inVoice
                    required property int index

                    width: column.width
                    topGap: index > 0 ? 2 : 0
                    name: username
                    role: memberRole
                    self: userId === root.userId
                    online: true
                    voice: inVoice
                    presenceKnown: root.presenceKnown
                    open: userId === root.openMemberId
                    canAdmin: MemberRules.canAdmin(root.canManage, memberRole, userId === root.userId)
                    onOpenRequested: root.memberClicked(userId)
                    onMessageRequested: root.messageRequested(userId)
                    onRoleChangeRequested: newRole => root.roleChangeRequested(userId, newRole)
                    offersMuteForMe: userId !== root.userId
                    mutedForMe: root.mutedForMe.indexOf(userId) >= 0
                    onMutedForMeToggled: muted => root.mutedForMeToggled(userId, muted)
                }
            }

            MemberGroupHeading {
                objectName: "offlineHeading"
                visible: root.offlineMembers.count > 0
                width: column.width
                topGap: 16
                text: MemberRules.groupHeading("Çevrimdışı", root.offlineMembers.count)
            }

            Repeater {
                model: root.offlineMembers

                delegate: MemberRow {
                    required property string userId
                    required property string username
                    required property string memberRole
                    required property bool inVoice
                    required property int index

                    width: column.width
                    topGap: index > 0 ? 2 : 0
                    name: username
                    role: memberRole
                    self: userId === root.userId
                    online: false
                    voice: false
                    open: userId === root.openMemberId
                    canAdmin: MemberRules.canAdmin(root.canManage, memberRole, userId === root.userId)
                    onOpenRequested: root.memberClicked(userId)
                    onMessageRequested: root.messageRequested(userId)
                    onRoleChangeRequested: newRole => root.roleChangeRequested(userId, newRole)
                }
            }
        }
    }
}
