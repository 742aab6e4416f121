import QtQuick
import QtQuick.Templates as T
import Zarimok.Voice
import Zarimok.Workspace

// The one open dialog of the workspace, chosen by the controller's `dialog`, and the
// question before a community is deleted, drawn over everything. Each is made afresh when
// it opens, so its field has the focus and the settings open on their first tab. A refused
// submit is told inside its dialog. When the last dialog closes, the keyboard focus goes
// back to where it was before the first one opened.
Item {
    id: root

    required property WorkspaceController controller

    readonly property bool anyOpen: controller.dialog !== WorkspaceController.NoDialog || controller.deleteQuestion !== "" || controller.editing.deleteQuestion !== ""
    // The item that had the focus outside the dialogs most recently, and how it got it: a
    // control reached by keyboard shows its focus ring again when the focus comes back.
    property Item returnFocusTo: null
    property int returnFocusReason: Qt.OtherFocusReason

    function insideDialogs(item: Item): bool {
        for (let at = item; at; at = at.parent) {
            if (at === T.Overlay.overlay)
                return true;
        }
        return false;
    }

    function returnFocus() {
        const target = root.returnFocusTo;
        if (!root.anyOpen && target && target.visible && target.enabled)
            target.forceActiveFocus(root.returnFocusReason);
    }

    onAnyOpenChanged: {
        // After the closing dialog is gone, and only if no other opened meanwhile (the
        // settings close just before the delete question opens).
        if (!anyOpen)
            Qt.callLater(root.returnFocus);
    }

    Connections {
        target: root.Window.window

        function onActiveFocusItemChanged() {
            const item = root.Window.activeFocusItem;
            if (!root.anyOpen && item && item !== root.Window.contentItem && !root.insideDialogs(item)) {
                root.returnFocusTo = item;
                // Controls know how they got the focus; other items count as given it.
                root.returnFocusReason = item.focusReason !== undefined ? item.focusReason : Qt.OtherFocusReason;
            }
        }
    }

    Loader {
        active: root.controller.dialog === WorkspaceController.CreateChannel

        sourceComponent: CreateChannelDialog {
            error: root.controller.dialogError
            nameDraft: root.controller.nameDraft
            busy: root.controller.busy
            onNameEdited: text => root.controller.nameDraft = text
            onSubmitted: root.controller.submitCreateChannel()
            onClose: root.controller.closeDialog()
        }
    }

    Loader {
        active: root.controller.dialog === WorkspaceController.CreateRoom

        sourceComponent: CreateRoomDialog {
            error: root.controller.dialogError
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
        active: root.controller.dialog === WorkspaceController.Invite && root.controller.hasInviteCode

        sourceComponent: InviteDialog {
            inviteCode: root.controller.inviteCode
            channelName: root.controller.hasChannelDetail ? root.controller.channelName : ""
            onCopyRequested: root.controller.copyInviteCode()
            onClose: root.controller.closeDialog()
        }
    }

    Loader {
        active: root.controller.dialog === WorkspaceController.Join

        sourceComponent: JoinDialog {
            error: root.controller.dialogError
            joinCode: root.controller.joinCode
            busy: root.controller.busy
            onJoinCodeEdited: code => root.controller.joinCode = code
            onSubmitted: root.controller.submitJoinCode()
            onClose: root.controller.closeDialog()
        }
    }

    Loader {
        active: root.controller.dialog === WorkspaceController.Settings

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
            globalKeys: root.controller.voice.keys.global
        }
    }

    Loader {
        active: root.controller.deleteQuestion !== ""

        sourceComponent: DeleteChannelDialog {
            question: root.controller.deleteQuestion
            onAnswered: confirmed => root.controller.answerDeleteConfirmation(confirmed)
        }
    }

    Loader {
        active: root.controller.editing.deleteQuestion !== ""

        sourceComponent: DeleteChannelDialog {
            question: root.controller.editing.deleteQuestion
            onAnswered: confirmed => root.controller.editing.answerDelete(confirmed)
        }
    }
}
