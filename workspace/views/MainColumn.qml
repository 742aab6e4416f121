import QtQuick
import QtQuick.Layouts
import Zarimok.Ui as Ui
import Zarimok.Voice as Voice
import Zarimok.Workspace

// The main column: its header, the error line, and the main area the workspace decides
// on (loading, welcome, conversation, voice stage, voice hint or text room).
Rectangle {
    id: root

    required property WorkspaceController workspace
    required property var voice
    // The window's width, for the welcome cards.
    required property real windowWidth

    readonly property string headerKind: workspace.hasActiveDm ? "dm"
                                       : !workspace.hasSelectedRoom ? "none"
                                       : workspace.selectedRoomIsVoice ? "voice" : "text"
    readonly property string dmPeerName: TimelineText.dmPeerName(workspace.activeDmPeerId,
                                                                 workspace.activeDmPeerUsername,
                                                                 workspace.userId)

    color: Ui.Theme.dcChat

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        MainHeader {
            objectName: "mainHeader"
            Layout.fillWidth: true
            kind: root.headerKind
            title: root.headerKind === "dm" ? root.dmPeerName : root.workspace.selectedRoomName
            canInvite: root.workspace.hasChannelDetail
            onInviteClicked: root.workspace.requestInvite()
        }

        // Under the header, so that the header stays in line with the sidebar's.
        ConnectionBar {
            objectName: "connectionBar"
            Layout.fillWidth: true
            visible: root.workspace.gatewayStatus.connectionLost
        }

        Text {
            objectName: "errorLine"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            visible: text !== ""
            text: root.workspace.errorLine
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Ui.Theme.dcRed
            font.family: Ui.Theme.fontFamily
            font.pixelSize: Ui.Theme.textSm
            lineHeight: Ui.Theme.lineSm
            lineHeightMode: Text.FixedHeight
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }

        Loader {
            id: mainArea

            objectName: "mainArea"
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: {
                switch (root.workspace.mainArea) {
                case WorkspaceController.Loading:
                    return loadingLine;
                case WorkspaceController.Welcome:
                    return welcome;
                case WorkspaceController.DirectChat:
                    return directChat;
                case WorkspaceController.VoiceStage:
                    return voiceStage;
                case WorkspaceController.VoiceHint:
                    return voiceHint;
                default:
                    return textRoom;
                }
            }
        }
    }

    Component {
        id: loadingLine

        Item {
            Text {
                objectName: "loadingLine"
                anchors.centerIn: parent
                text: "Yükleniyor..."
                textFormat: Text.PlainText
                color: Ui.Theme.dcMuted
                font.family: Ui.Theme.fontFamily
                font.pixelSize: Ui.Theme.textSm
            }
        }
    }

    Component {
        id: welcome

        EmptyWorkspace {
            objectName: "emptyWorkspace"
            windowWidth: root.windowWidth
            canCreate: root.workspace.canCreateChannel
            onCreateClicked: root.workspace.openDialog(WorkspaceController.CreateChannel)
            onJoinClicked: root.workspace.openDialog(WorkspaceController.Join)
        }
    }

    Component {
        id: directChat

        DmView {
            objectName: "dmView"
            messages: root.workspace.dmMessages
            history: root.workspace.dmHistory
            draft: root.workspace.dmDraft
            busy: root.workspace.busy
            placeholder: "@" + root.dmPeerName
            onDraftEdited: text => root.workspace.setDmDraft(text)
            onSendRequested: root.workspace.sendDmMessage()
            editing: root.workspace.editing
        }
    }

    Component {
        id: voiceStage

        Voice.VoiceStage {
            objectName: "voiceStage"
            voice: root.voice
            onLeaveRequested: root.workspace.leaveVoiceRoom()
            onMemeRequested: clipId => root.workspace.sendVoiceMeme(clipId)
        }
    }

    Component {
        id: voiceHint

        VoiceRoomHint {
            objectName: "voiceRoomHintView"
        }
    }

    Component {
        id: textRoom

        TextRoomView {
            objectName: "textRoomView"
            roomId: root.workspace.hasSelectedRoom ? root.workspace.selectedRoomId : ""
            roomName: root.workspace.selectedRoomName
            messages: root.workspace.messages
            history: root.workspace.roomHistory
            draft: root.workspace.draft
            busy: root.workspace.busy
            typingName: root.workspace.typingUsername
            completer: root.workspace.mentionCompleter
            onDraftEdited: text => root.workspace.setRoomDraft(text)
            onSendRequested: root.workspace.sendRoomMessage()
            editing: root.workspace.editing
        }
    }
}
