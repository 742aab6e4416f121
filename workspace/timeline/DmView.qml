import QtQuick
import Zarimok.Workspace
import QtQuick.Layouts

// The main area of an open direct conversation: its timeline and its composer.
ColumnLayout {
    id: root

    required property var messages
    // The conversation's paging and new-message count (a RoomHistory); none shows the
    // messages alone.
    property var history: null
    required property string draft
    required property bool busy
    // "@" and the peer's name; also what identifies the conversation to the timeline.
    required property string placeholder

    signal draftEdited(string text)
    signal sendRequested
    // Edit and delete of the shown messages.
    property MessageEditing editing: null

    spacing: 0

    Keys.onEscapePressed: timeline.jumpToLatest()

    Item {
        Layout.fillWidth: true
        Layout.fillHeight: true

        MessageList {
            id: timeline

            objectName: "dmTimeline"
            anchors.fill: parent
            scrollKey: root.placeholder
            messages: root.messages
            editing: root.editing
            history: root.history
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

    ComposerBox {
        objectName: "dmComposer"
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.bottomMargin: 24
        Layout.preferredHeight: implicitHeight
        enabled: !root.busy
        draft: root.draft
        placeholder: "Message " + root.placeholder
        onEdited: text => root.draftEdited(text)
        onSendRequested: root.sendRequested()
        onUpInEmpty: {
            if (root.editing)
                root.editing.editLast();
        }
    }
}
