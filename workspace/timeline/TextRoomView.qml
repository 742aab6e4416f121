import QtQuick
import Zarimok.Workspace
import QtQuick.Layouts

// The main area of a text room (also shown while no room is selected): the timeline with
// the room's welcome block, and the composer.
ColumnLayout {
    id: root

    // Empty while no room is selected.
    required property string roomId
    required property string roomName
    required property var messages
    required property string draft
    required property bool busy
    required property string typingName

    // Completes "@" names in the composer.
    property alias completer: composer.completer

    signal draftEdited(string text)
    signal sendRequested
    // Edit and delete of the shown messages.
    property MessageEditing editing: null

    readonly property string shownRoomName: roomId === "" ? "oda" : roomName

    spacing: 0

    MessageList {
        objectName: "roomTimeline"
        Layout.fillWidth: true
        Layout.fillHeight: true
        scrollKey: root.roomId === "" ? "text" : root.roomId
        messages: root.messages
        editing: root.editing
        header: WelcomeBlock {
            width: root.width
            roomName: root.shownRoomName
        }
    }

    RoomComposer {
        id: composer

        objectName: "roomComposer"
        Layout.fillWidth: true
        Layout.preferredHeight: implicitHeight
        hasRoom: root.roomId !== ""
        roomName: root.roomName
        draft: root.draft
        busy: root.busy
        typingName: root.typingName
        onEdited: text => root.draftEdited(text)
        onSendRequested: root.sendRequested()
        onUpInEmpty: {
            if (root.editing)
                root.editing.editLast();
        }
    }
}
