pragma ComponentBehavior: Bound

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

    Flickable {
        anchors.fill: parent
        contentHeight: items.implicitHeight + 24
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: items

            y: 12
            width: parent.width
            spacing: 8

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

            Repeater {
                model: root.entries

                delegate: RailEntry {
                    required property string channelId

                    // While the conversations are open no community is the one shown.
                    selected: !root.conversationsShown && channelId === root.selectedChannelId
                    onClicked: root.channelClicked(channelId)
                }
            }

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
