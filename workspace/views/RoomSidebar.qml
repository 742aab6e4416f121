pragma ComponentBehavior: Bound

import QtQuick
import Zarimok.Workspace
import QtQuick.Layouts
import QtQuick.Templates as T
import Zarimok.Ui as Ui

// The room sidebar: the community's header, its text and voice rooms with the voice
// rosters, the voice bar while connected, and the user footer.
Rectangle {
    id: root

    // The WorkspaceController and its voice session.
    required property var workspace
    required property var voice

    readonly property bool voiceLive: root.voice !== null && root.voice.session !== null
                                      && root.voice.session !== undefined
    readonly property string sessionRoomId: root.voiceLive ? root.voice.session.roomId : ""

    implicitWidth: 240
    color: Ui.Theme.dcChannel

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SidebarHeader {
            Layout.fillWidth: true
            title: root.workspace.hasChannelDetail ? root.workspace.channelName : "Zarimok"
            canLeave: root.workspace.hasChannelDetail && !root.workspace.isOwner
            onLeaveRequested: root.workspace.membership.leaveSelectedChannel()
        }

        Flickable {
            id: roomList

            objectName: "roomList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentHeight: rooms.implicitHeight + 16
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            T.ScrollBar.vertical: Ui.ThinScrollBar {}

            Column {
                id: rooms

                x: 8
                y: 8
                width: roomList.width - 16
                spacing: 16
                visible: root.workspace.hasChannelDetail

                RoomSection {
                    objectName: "textSection"
                    width: parent.width
                    title: "Metin kanalları"
                    // The service lets only the owner and admins add rooms.
                    canAdd: root.workspace.canManage
                    onAddClicked: root.workspace.openDialog(WorkspaceController.CreateRoom, "TEXT")

                    Repeater {
                        model: root.workspace.textRooms

                        delegate: SidebarRoomRow {
                            workspace: root.workspace
                            width: rooms.width
                        }
                    }
                }

                RoomSection {
                    objectName: "voiceSection"
                    width: parent.width
                    title: "Ses kanalları"
                    canAdd: root.workspace.canManage
                    onAddClicked: root.workspace.openDialog(WorkspaceController.CreateRoom, "VOICE")

                    Repeater {
                        model: root.workspace.voiceRooms

                        delegate: Column {
                            id: voiceRoom

                            required property string roomId
                            required property string name
                            required property var roster

                            width: rooms.width

                            SidebarRoomRow {
                                workspace: root.workspace
                                width: parent.width
                                roomId: voiceRoom.roomId
                                name: voiceRoom.name
                                unreadCount: 0
                                mentioned: false
                                voice: true
                            }

                            VoiceRoster {
                                width: parent.width
                                roomId: voiceRoom.roomId
                                roster: voiceRoom.roster
                                tiles: root.voiceLive ? root.voice.tiles : null
                                speakingIds: root.voiceLive ? root.voice.speaking : []
                                sessionRoomId: root.sessionRoomId
                            }
                        }
                    }
                }
            }

            Text {
                objectName: "noCommunityHint"
                x: 12
                y: 8
                width: roomList.width - 24
                visible: !root.workspace.hasChannelDetail
                text: "Henüz bir kanalın yok. Ortadaki butonlarla oluştur veya davetle katıl."
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Ui.Theme.dcMuted
                font.family: Ui.Theme.fontFamily
                font.pixelSize: 13
                lineHeight: Math.round(font.pixelSize * Ui.Theme.leadingRelaxed)
                lineHeightMode: Text.FixedHeight
            }
        }

        // From the double click on: joining, connected, regaining the connection, or lost.
        VoiceBar {
            objectName: "voiceBar"
            Layout.fillWidth: true
            visible: root.voice !== null && root.voice.targetRoom !== null
                     && root.voice.targetRoom !== undefined
            voice: root.voice
            onLeaveClicked: root.workspace.leaveVoiceRoom()
            onRejoinClicked: roomId => root.workspace.joinVoiceRoom(roomId)
        }

        UserFooter {
            objectName: "userFooter"
            Layout.fillWidth: true
            Layout.preferredHeight: 52
            username: root.workspace.username
            voiceLive: root.voiceLive
            micOn: root.voice ? root.voice.micOn : true
            deafened: root.voice ? root.voice.deafened : false
            onSettingsClicked: root.workspace.openDialog(WorkspaceController.Settings)
            onMicClicked: root.voice.toggleMic()
            onDeafenClicked: root.voice.toggleDeafen()
            onLogoutClicked: root.workspace.logout()
        }
    }
}
