import QtQuick
import QtQuick.Layouts
import Zarimok.Voice
import Zarimok.Ui

// "Hesabım": who is signed in, the desktop notification switch, deleting the selected
// community (for its owner) and signing out.
ColumnLayout {
    id: root

    required property var user
    required property string channelName
    required property bool canDeleteChannel

    signal deleteChannel
    signal logout

    spacing: 16

    Rectangle {
        id: identityCard

        objectName: "identityCard"
        Layout.fillWidth: true
        implicitHeight: identity.implicitHeight + 24
        radius: 8
        color: Theme.dcServer

        RowLayout {
            id: identity

            anchors.fill: parent
            anchors.margins: 12
            spacing: 12

            Item {
                implicitWidth: 48
                implicitHeight: 48
                Layout.minimumWidth: 48
                Accessible.role: Accessible.Graphic
                Accessible.name: "Zarimok"

                Image {
                    anchors.fill: parent
                    source: "image://asset/assets/logo-RZ0u6W-1.png"
                    sourceSize: Qt.size(96, 96)
                    fillMode: Image.PreserveAspectCrop
                    smooth: true
                    mipmap: true
                }

                // Rounds the logo by covering its corners in the card's colour: a thick
                // border whose inner edge is the 14 px rounding. Unlike a mask, this draws
                // under every scene graph.
                Rectangle {
                    readonly property real reach: 6

                    anchors.fill: parent
                    anchors.margins: -reach
                    radius: 14 + reach
                    color: "transparent"
                    border.width: reach
                    border.color: identityCard.color
                }
            }

            Avatar {
                name: root.user.username
                size: 48
                status: "online"
                ring: Theme.dcServer
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0

                Text {
                    Layout.fillWidth: true
                    text: root.user.username
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.dcHeader
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textBase
                    font.weight: Font.DemiBold
                }

                Text {
                    Layout.fillWidth: true
                    text: root.user.email
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.dcMuted
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                }
            }
        }
    }

    AccountFieldBox {
        Layout.fillWidth: true
        caption: "Kullanıcı adı"
        value: root.user.username
    }

    AccountFieldBox {
        objectName: "accountEmail"
        Layout.fillWidth: true
        caption: "E-posta"
        value: root.user.email
    }

    NotificationSwitchRow {
        Layout.fillWidth: true
        settings: NotificationSettings {}
    }

    Button {
        objectName: "deleteChannelButton"
        visible: root.canDeleteChannel && root.channelName !== ""
        Layout.fillWidth: true
        variant: "danger"
        icon.name: "trash-2"
        text: root.channelName + " kanalını sil"
        onClicked: root.deleteChannel()
    }

    Button {
        objectName: "logoutButton"
        Layout.fillWidth: true
        variant: "danger"
        icon.name: "log-out"
        text: "Çıkış yap"
        onClicked: root.logout()
    }
}
