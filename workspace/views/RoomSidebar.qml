// Not "pragma ComponentBehavior: Bound": with it, Qt 6.4 cannot make the ListView's header,
// footer and section headings ("Component is not ready").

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

    // The voice heading stands 16 px below the text rooms.
    Component {
        id: groupHeading

        RoomSection {
            required property string section

            x: 8
            width: roomList.width - 16
            workspace: root.workspace
            voice: section !== "true"
            topGap: voice ? 16 : 0
        }
    }

    Component {
        id: textHeading

        RoomSection {
            x: 8
            width: roomList.width - 16
            workspace: root.workspace
            voice: false
            visible: root.workspace.textRooms.count === 0
            height: visible ? implicitHeight : 0
        }
    }

    Component {
        id: voiceHeading

        RoomSection {
            x: 8
            width: roomList.width - 16
            workspace: root.workspace
            voice: true
            topGap: 16
            visible: root.workspace.voiceRooms.count === 0
            height: visible ? implicitHeight : 0
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SidebarHeader {
            Layout.fillWidth: true
            title: root.workspace.hasChannelDetail ? root.workspace.channelName : "Zarimok"
            canLeave: root.workspace.hasChannelDetail && !root.workspace.isOwner
            onLeaveRequested: root.workspace.membership.leaveSelectedChannel()
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            // Rows are made only for what is on screen: a community may have many rooms.
            ListView {
                id: roomList

                objectName: "roomList"
                anchors.fill: parent
                topMargin: 8
                bottomMargin: 8
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                visible: root.workspace.hasChannelDetail
                model: RoomGroupsModel {
                    first: root.workspace.textRooms
                    second: root.workspace.voiceRooms
                }

                T.ScrollBar.vertical: Ui.ThinScrollBar {}

                // A group without rooms still shows its heading, where owners add the first.
                // Always made, shown only for an empty group: swapping a header or footer while the
                // rooms change would make the view read the list in the middle of the change.
                header: textHeading
                footer: voiceHeading
                section.property: "textRoom"
                section.delegate: groupHeading

                delegate: Column {
                    id: room

                    required property string roomId
                    required property string name
                    required property int unreadCount
                    required property bool mentioned
                    // Through `model`: reading a text room's roster would make one for nothing.
                    required property var model
                    required property bool textRoom
                    required property int index

                    x: 8
                    width: roomList.width - 16
                    // 2 px between the rows of a group.
                    topPadding: index > 0 && index !== root.workspace.textRooms.count ? 2 : 0

                    SidebarRoomRow {
                        workspace: root.workspace
                        width: parent.width
                        roomId: room.roomId
                        name: room.name
                        unreadCount: room.textRoom ? room.unreadCount : 0
                        mentioned: room.textRoom ? room.mentioned : false
                        voice: !room.textRoom
                    }

                    VoiceRoster {
                        visible: !room.textRoom
                        width: parent.width
                        roomId: room.roomId
                        roster: room.textRoom ? null : room.model.roster
                        tiles: root.voiceLive ? root.voice.tiles : null
                        speakingIds: root.voiceLive ? root.voice.speaking : []
                        sessionRoomId: root.sessionRoomId
                    }
                }
            }

            Text {
                objectName: "noCommunityHint"
                x: 12
                y: 8
                width: parent.width - 24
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
