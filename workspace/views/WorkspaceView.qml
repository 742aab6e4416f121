import QtQuick
import QtQuick.Layouts
import Zarimok.Ui as Ui
import Zarimok.Workspace
import Zarimok.Voice as Voice

// The main screen of a signed-in user: the community rail, the room sidebar, the main
// column and (on wide windows, with a community loaded) the member list, with the
// workspace's dialogs above everything.
Rectangle {
    id: root

    required property WorkspaceController workspace
    readonly property var voice: workspace.voice

    readonly property bool showMemberList: workspace.hasChannelDetail
                                           && width >= Ui.Theme.breakpointMembers

    objectName: "workspaceView"
    color: Ui.Theme.dcChat

    // The voice room's keys, wherever the keyboard focus is in the window.
    Voice.VoiceShortcuts {
        voice: root.voice
        onLeaveRequested: root.workspace.leaveVoiceRoom()
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        CommunityRail {
            objectName: "communityRail"
            Layout.fillHeight: true
            Layout.preferredWidth: 72
            z: 3
            entries: root.workspace.railEntries
            selectedChannelId: root.workspace.selectedChannelId
            canCreate: root.workspace.canCreateChannel
            onChannelClicked: channelId => root.workspace.selectChannel(channelId)
            onCreateClicked: root.workspace.openDialog(WorkspaceController.CreateChannel)
            onJoinClicked: root.workspace.openDialog(WorkspaceController.Join)
            conversationsShown: root.workspace.conversations.shown
            conversationsUnread: root.workspace.conversations.totalUnread
            onConversationsClicked: root.workspace.conversations.show()
        }

        ConversationSidebar {
            objectName: "conversationSidebar"
            Layout.fillHeight: true
            Layout.preferredWidth: 240
            z: 2
            visible: root.workspace.conversations.shown
            conversations: root.workspace.conversations
            activeConversationId: root.workspace.activeDmId
        }

        RoomSidebar {
            objectName: "roomSidebar"
            visible: !root.workspace.conversations.shown
            Layout.fillHeight: true
            Layout.preferredWidth: 240
            z: 2
            workspace: root.workspace
            voice: root.voice
        }

        MainColumn {
            objectName: "mainColumn"
            Layout.fillHeight: true
            Layout.fillWidth: true
            z: 1
            workspace: root.workspace
            voice: root.voice
            windowWidth: root.width
        }

        // Place of the member list (MemberList, from the member list work): it takes
        // root.workspace.
        Rectangle {
            id: memberListPlace

            objectName: "memberListPlace"
            Layout.fillHeight: true
            Layout.preferredWidth: 240
            visible: root.showMemberList
            color: Ui.Theme.dcChannel

            MemberList {
                anchors.fill: parent
                onlineMembers: root.workspace.onlineMembers
                offlineMembers: root.workspace.offlineMembers
                userId: root.workspace.userId
                openMemberId: root.workspace.memberMenuId
                canManage: root.workspace.canManage
                presenceKnown: root.workspace.gatewayStatus.presenceKnown
                onMemberClicked: memberId => root.workspace.toggleMemberMenu(memberId)
                onEmptySpaceClicked: root.workspace.closeMemberMenu()
                onPopoverDismissed: root.workspace.closeMemberMenu()
                onMessageRequested: memberId => root.workspace.openDmWith(memberId)
                onRoleChangeRequested: (memberId, role) => root.workspace.changeMemberRole(memberId, role)
                onRemoveRequested: memberId => root.workspace.membership.removeMember(memberId)
                mutedForMe: root.voice.mutedForMe
                onMutedForMeToggled: (memberId, muted) => root.voice.setMutedForMe(memberId, muted)
            }
        }
    }

    // Place of the workspace's dialogs and the settings dialog (from the member list and
    // dialogs work), above everything else: they take root.workspace and root.voice.
    Item {
        id: dialogLayer

        objectName: "dialogLayer"
        anchors.fill: parent
        z: 10

        WorkspaceDialogs {
            anchors.fill: parent
            controller: root.workspace
        }
    }
}
