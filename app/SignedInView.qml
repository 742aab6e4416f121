import QtQuick
import Zarimok.App
import Zarimok.Ui as Ui

// Stands where the workspace goes: who is signed in, and the way out.
Rectangle {
    id: root
    objectName: "signedInView"

    required property SessionController session

    color: Ui.Theme.dcChat

    Column {
        anchors.centerIn: parent
        spacing: 16

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.session.userName
            textFormat: Text.PlainText
            color: Ui.Theme.dcHeader
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }

        Ui.Button {
            objectName: "signOutButton"
            anchors.horizontalCenter: parent.horizontalCenter
            variant: "danger"
            icon.name: "log-out"
            text: "Çıkış Yap"
            onClicked: root.session.signOut()
        }
    }
}
