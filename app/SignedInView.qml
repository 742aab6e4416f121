import QtQuick
import Zarimok.App

// Stands where the workspace goes: who is signed in, and the way out.
Rectangle {
    id: root
    objectName: "signedInView"

    required property SessionController session

    color: "#313338" // dc-chat

    Column {
        anchors.centerIn: parent
        spacing: 16

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: root.session.userName
            textFormat: Text.PlainText
            color: "#f2f3f5" // dc-header
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }

        Rectangle {
            id: signOutButton
            objectName: "signOutButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: signOutLabel.implicitWidth + 32
            height: 36
            radius: 6
            color: signOutArea.containsMouse ? "#a12828" : "#da373c"
            Accessible.role: Accessible.Button
            Accessible.name: signOutLabel.text

            Text {
                id: signOutLabel
                anchors.centerIn: parent
                text: "Çıkış Yap"
                color: "white"
                font.pixelSize: 14
                font.weight: Font.Medium
            }

            MouseArea {
                id: signOutArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.session.signOut()
            }
        }
    }
}
