pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Zarimok.Workspace
import Zarimok.Ui as Ui

// The sidebar while "Direkt Mesajlar" is open: the user's conversations, newest activity
// first. A click opens one in the main column.
Rectangle {
    id: root

    // The workspace's Conversations and the open conversation's id.
    required property Conversations conversations
    required property string activeConversationId

    implicitWidth: 240
    color: Ui.Theme.dcChannel

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SidebarHeader {
            Layout.fillWidth: true
            title: "Direkt Mesajlar"
        }

        ListView {
            id: list

            objectName: "conversationList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 8
            leftMargin: 8
            rightMargin: 8
            spacing: 2
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: root.conversations.list
            Accessible.role: Accessible.List
            Accessible.name: "Direkt Mesajlar"

            delegate: ConversationEntry {
                required property string conversationId

                objectName: "conversationEntry"
                width: list.width - list.leftMargin - list.rightMargin
                active: conversationId === root.activeConversationId
                onClicked: root.conversations.open(conversationId)
            }
        }

    }

    Text {
            objectName: "noConversations"
            x: 16
            y: 64
            width: root.width - 32
            visible: list.count === 0
            text: "Henüz bir sohbetin yok"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Ui.Theme.dcMuted
            font.family: Ui.Theme.fontFamily
            font.pixelSize: Ui.Theme.textSm
    }
}
