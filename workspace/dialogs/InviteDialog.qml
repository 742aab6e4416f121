import QtQuick
import QtQuick.Layouts
import Zarimok.Ui

// "Arkadaşlarını davet et": the invite code, big and spaced, and a button that asks for it
// on the clipboard. Copying shows nothing and keeps the dialog open.
ModalDialog {
    id: root

    required property string inviteCode
    // The community's name; empty when there is no detail.
    required property string channelName

    signal copyRequested

    title: "Arkadaşlarını davet et"

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 0

        Text {
            Layout.fillWidth: true
            text: "Bu kodu paylaş, " + (root.channelName !== "" ? root.channelName : "kanala") + " katılabilsinler."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.dcMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textSm
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 12
            implicitHeight: code.implicitHeight + 24
            radius: 6
            color: Theme.dcServer

            Text {
                id: code

                objectName: "inviteCode"
                anchors.centerIn: parent
                width: parent.width - 24
                horizontalAlignment: Text.AlignHCenter
                text: root.inviteCode
                textFormat: Text.PlainText
                wrapMode: Text.WrapAnywhere
                color: Theme.dcHeader
                font.family: Theme.monoFamily
                font.pixelSize: Theme.textLg
                font.letterSpacing: 0.2 * Theme.textLg
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Button {
            objectName: "copyInviteButton"
            Layout.topMargin: 16
            Layout.fillWidth: true
            text: "Davet kodunu kopyala"
            onClicked: root.copyRequested()
        }
    }
}
