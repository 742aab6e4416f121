import QtQuick
import Zarimok.Workspace

// A room row wired to the workspace: selection, unread count, deletion, and joining a
// voice room with a double click.
RoomRow {
    id: root

    required property var workspace
    required property string roomId
    required property int unreadCount
    required property bool mentioned
    property bool voice: false

    objectName: "roomRow"
    icon: voice ? "voice" : "text"
    active: roomId === workspace.selectedRoomId && !workspace.hasActiveDm
    // Voice rooms never show a count; the open room's is already read.
    unread: voice || active ? 0 : unreadCount
    mention: mentioned && !active
    canDelete: workspace.canManage && workspace.roomCount > 1
    acceptsDoubleClick: voice
    onClicked: workspace.selectRoom(roomId)
    onDoubleClicked: {
        if (voice)
            workspace.joinVoiceRoom(roomId);
    }
    onDeleteClicked: workspace.removeRoom(roomId)
}
