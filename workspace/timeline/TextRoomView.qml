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
    // The timeline's paging and unread state (a RoomHistory); none shows the messages alone.
    property var history: null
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

    // Escape from the composer (or anywhere in the room) marks it read and goes to the newest.
    Keys.onEscapePressed: timeline.jumpToLatest()

    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true

        MessageList {
            id: timeline

            objectName: "roomTimeline"
            anchors.fill: parent
            scrollKey: root.roomId === "" ? "text" : root.roomId
            messages: root.messages
            editing: root.editing
            history: root.roomId === "" ? null : root.history
            start: WelcomeBlock {
                roomName: root.shownRoomName
            }
        }

        HistoryErrorBanner {
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 8
            history: root.history
        }

        NewMessagesPill {
            objectName: "newMessagesPill"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 12
            visible: !!root.history && root.history.newBelowCount > 0 && !timeline.stick
            count: root.history ? root.history.newBelowCount : 0
            onJumpRequested: timeline.jumpToLatest()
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
