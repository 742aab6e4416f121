import QtQuick
import QtQuick.Layouts
import Zarimok.Ui as Ui

// Shown while a stored session token is checked with the service. The way out is always
// there: a check that never succeeds must not hold the user on this view.
Rectangle {
    id: root
    objectName: "appLoadingView"

    // Why the check has not succeeded yet; empty while the first one is pending.
    property string problemText: ""

    // The user gives up on the stored session.
    signal signOutRequested()

    color: Ui.Theme.dcChat

    Text {
        id: loadingLine
        objectName: "loadingLine"
        anchors.centerIn: parent
        text: "Yükleniyor..."
        textFormat: Text.PlainText
        color: Ui.Theme.dcMuted
        font.family: Ui.Theme.fontFamily
        font.pixelSize: Ui.Theme.textSm
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    // Below the centred line, so that it stays where it is when a problem line appears.
    ColumnLayout {
        anchors.top: loadingLine.bottom
        anchors.topMargin: 8
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 16

        Text {
            objectName: "checkProblemLine"
            Layout.alignment: Qt.AlignHCenter
            visible: root.problemText !== ""
            text: root.problemText
            textFormat: Text.PlainText
            color: Ui.Theme.dcMuted
            font.family: Ui.Theme.fontFamily
            font.pixelSize: Ui.Theme.textSm
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Ui.Button {
            objectName: "loadingSignOutButton"
            Layout.alignment: Qt.AlignHCenter
            variant: "secondary"
            size: "sm"
            text: "Çıkış yap"
            onClicked: root.signOutRequested()
        }
    }
}
