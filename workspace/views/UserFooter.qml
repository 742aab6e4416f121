import QtQuick
import Zarimok.Workspace
import QtQuick.Templates as T
import Zarimok.Ui as Ui

// The signed-in user at the foot of the sidebar, with the microphone, deafen, settings and
// sign-out buttons. The voice buttons work only while a voice session is live.
Rectangle {
    id: root

    required property string username
    required property bool voiceLive
    required property bool micOn
    required property bool deafened

    signal settingsClicked
    signal micClicked
    signal deafenClicked
    signal logoutClicked

    implicitHeight: 52
    color: Ui.Theme.dcFooter

    T.AbstractButton {
        id: userButton

        objectName: "footerUserButton"
        anchors.left: parent.left
        anchors.leftMargin: 8 - 4
        anchors.right: buttons.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        padding: 4
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
        Accessible.role: Accessible.Button
        Accessible.name: root.username + ", Çevrimiçi"
        onClicked: root.settingsClicked()
        Keys.onReturnPressed: event => {
            root.settingsClicked();
            event.accepted = true;
        }

        contentItem: Row {
            spacing: 8

            Ui.Avatar {
                anchors.verticalCenter: parent.verticalCenter
                name: root.username
                size: 32
                status: "online"
                ring: Ui.Theme.dcFooter
            }

            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: userButton.availableWidth - 40

                Text {
                    objectName: "footerUserName"
                    width: parent.width
                    text: root.username
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Ui.Theme.dcHeader
                    font.family: Ui.Theme.fontFamily
                    font.pixelSize: 13
                    font.weight: Font.Bold
                    lineHeight: 13 * Ui.Theme.leadingTight
                    lineHeightMode: Text.FixedHeight
                }

                Text {
                    text: "Çevrimiçi"
                    textFormat: Text.PlainText
                    color: Ui.Theme.dcMuted
                    font.family: Ui.Theme.fontFamily
                    font.pixelSize: 11
                    lineHeight: 11 * Ui.Theme.leadingTight
                    lineHeightMode: Text.FixedHeight
                }
            }
        }

        background: Rectangle {
            radius: 6
            color: userButton.hovered ? Ui.Theme.dcHover : "transparent"

            Behavior on color {
                Ui.ThemeColorAnimation {}
            }

            Ui.FocusRing {
                visible: userButton.visualFocus
            }
        }
    }

    Row {
        id: buttons

        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter

        Ui.IconButton {
            objectName: "footerMicButton"
            enabled: root.voiceLive
            title: root.micOn ? "Mikrofonu kapat" : "Mikrofonu aç"
            shortcut: "Ctrl+Shift+M"
            icon.name: root.micOn ? "mic" : "mic-off"
            icon.color: !root.micOn && root.voiceLive ? Ui.Theme.dcRed : "transparent"
            onClicked: root.micClicked()
        }

        Ui.IconButton {
            objectName: "footerDeafenButton"
            enabled: root.voiceLive
            title: root.deafened ? "Kulaklığı aç" : "Kulaklığı kapat"
            shortcut: "Ctrl+Shift+D"
            icon.name: root.deafened ? "volume-x" : "headphones"
            icon.color: root.deafened ? Ui.Theme.dcRed : "transparent"
            onClicked: root.deafenClicked()
        }

        Ui.IconButton {
            objectName: "footerSettingsButton"
            title: "Kullanıcı ayarları"
            icon.name: "settings"
            onClicked: root.settingsClicked()
        }

        Ui.IconButton {
            objectName: "footerLogoutButton"
            title: "Çıkış yap"
            icon.name: "log-out"
            icon.color: Ui.Theme.dcRed
            onClicked: root.logoutClicked()
        }
    }
}
