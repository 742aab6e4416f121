// Not "pragma ComponentBehavior: Bound": with it, Qt 6.4 cannot make the ListView's header
// and footer ("Component is not ready").

import QtQuick
import Zarimok.Workspace
import Zarimok.Ui as Ui

// The community rail at the far left: the logo, one entry per community, and the create
// and join buttons. It scrolls when the communities do not fit in the window height.
Rectangle {
    id: root

    // One element per community with the roles `channelId`, `name` and `letter`.
    required property var entries
    required property string selectedChannelId
    required property bool canCreate
    // Whether "Direkt Mesajlar" is open, and its unread messages for the logo's badge.
    property bool conversationsShown: false
    property int conversationsUnread: 0

    signal channelClicked(string channelId)
    signal createClicked
    signal joinClicked
    signal conversationsClicked

    implicitWidth: 72
    color: Ui.Theme.dcServer

    // Entries are made only for what is on screen: a user may be in very many communities.
    ListView {
        id: items

        objectName: "railList"
        anchors.fill: parent
        topMargin: 12
        bottomMargin: 12
        spacing: 8
        interactive: contentHeight + topMargin + bottomMargin > height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        model: root.entries

        header: Column {
            width: 72
            spacing: 8
            bottomPadding: 8

            LogoButton {
                selected: root.conversationsShown
                unread: root.conversationsUnread
                onClicked: root.conversationsClicked()
            }

            // The separator with 4 px of extra space above and below.
            Item {
                width: 72
                height: 2 + 8

                Rectangle {
                    anchors.centerIn: parent
                    width: 32
                    height: 2
                    radius: 1
                    color: Ui.Theme.dcHover
                }
            }
        }

        delegate: RailEntry {
            required property string channelId

            // While the conversations are open no community is the one shown.
            selected: !root.conversationsShown && channelId === root.selectedChannelId
            onClicked: root.channelClicked(channelId)
        }

        footer: Column {
            width: 72
            spacing: 8
            topPadding: 8

            Item {
                width: 72
                height: 48 + 8

                RailActionButton {
                    objectName: "createChannelButton"
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    enabled: root.canCreate
                    tooltip: "Yeni üst kanal"
                    iconName: "plus"
                    iconSize: 24
                    onClicked: root.createClicked()
                }
            }

            RailActionButton {
                objectName: "joinChannelButton"
                anchors.horizontalCenter: parent.horizontalCenter
                tooltip: "Davet kodu ile katıl"
                iconName: "user-plus"
                iconSize: 20
                onClicked: root.joinClicked()
            }
        }
    }
}
