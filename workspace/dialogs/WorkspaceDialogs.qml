import QtQuick
import Zarimok.Voice
import Zarimok.Workspace

// The one open dialog of the workspace, chosen by the controller's `dialog`, drawn over
// everything. Each is made afresh when it opens, so its field has the focus and the
// settings open on their first tab. Failures show on the workspace's error line only.
Item {
    id: root

    required property WorkspaceController controller

    Loader {
        active: root.controller.dialog === "create-channel"

        sourceComponent: CreateChannelDialog {
            nameDraft: root.controller.nameDraft
            busy: root.controller.busy
            onNameEdited: text => root.controller.nameDraft = text
            onSubmitted: root.controller.submitCreateChannel()
            onClose: root.controller.closeDialog()
        }
    }

    Loader {
        active: root.controller.dialog === "create-room"

        sourceComponent: CreateRoomDialog {
            nameDraft: root.controller.nameDraft
            roomKind: root.controller.newRoomKind
            busy: root.controller.busy
            onNameEdited: text => root.controller.nameDraft = text
            onRoomKindChosen: kind => root.controller.newRoomKind = kind
            onSubmitted: root.controller.submitCreateRoom()
            onClose: root.controller.closeDialog()
        }
    }

    Loader {
        active: root.controller.dialog === "invite" && root.controller.hasInviteCode

        sourceComponent: InviteDialog {
            inviteCode: root.controller.inviteCode
            channelName: root.controller.hasChannelDetail ? root.controller.channelName : ""
            onCopyRequested: root.controller.copyInviteCode()
            onClose: root.controller.closeDialog()
        }
    }

    Loader {
        active: root.controller.dialog === "join"

        sourceComponent: JoinDialog {
            joinCode: root.controller.joinCode
            busy: root.controller.busy
            onJoinCodeEdited: code => root.controller.joinCode = code
            onSubmitted: root.controller.submitJoinCode()
            onClose: root.controller.closeDialog()
        }
    }

    Loader {
        active: root.controller.dialog === "settings"

        sourceComponent: SettingsDialog {
            user: ({ username: root.controller.username, email: root.controller.email })
            channelName: root.controller.hasChannelDetail ? root.controller.channelName : ""
            canDeleteChannel: root.controller.isOwner && root.controller.hasChannelDetail
            onClose: root.controller.closeDialog()
            onDeleteChannel: {
                root.controller.closeDialog();
                root.controller.deleteSelectedChannel();
            }
            onLogout: root.controller.logout()
            onDeviceChange: (kind, deviceId) => root.controller.voice.switchDevice(kind, deviceId)
            onVoicePrefsChange: root.controller.voice.applyMicPrefs()
        }
    }
}
