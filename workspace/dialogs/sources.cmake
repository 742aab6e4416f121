list(APPEND WORKSPACE_QML_FILES
    dialogs/DialogFieldLabel.qml
    dialogs/DialogForm.qml
    dialogs/NameDialog.qml
    dialogs/CreateChannelDialog.qml
    dialogs/CreateRoomDialog.qml
    dialogs/RoomKindToggle.qml
    dialogs/InviteDialog.qml
    dialogs/JoinDialog.qml
    dialogs/DeleteChannelDialog.qml
    dialogs/WorkspaceDialogs.qml)
