import QtQuick
import Zarimok.Ui as Ui

// The failure of the last older page, over the top of the timeline: the reader sees it
// wherever the list stands. "Tekrar dene" asks again at once; so does the next scroll up.
Rectangle {
    id: root

    // The timeline's paging (a RoomHistory), or null.
    required property var history

    objectName: "historyError"
    visible: !!root.history && root.history.error !== "" && !root.history.loadingOlder
    implicitHeight: Math.max(line.implicitHeight, retry.height + 12)
    radius: 4
    color: Ui.Theme.dcServer

    Text {
        id: line

        anchors.left: parent.left
        anchors.right: retry.left
        anchors.verticalCenter: parent.verticalCenter
        leftPadding: 12
        rightPadding: 12
        topPadding: 8
        bottomPadding: 8
        text: root.history ? root.history.error : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Ui.Theme.dcRed
        font.family: Ui.Theme.fontFamily
        font.pixelSize: Ui.Theme.textSm
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }

    Ui.Button {
        id: retry

        objectName: "historyRetryButton"
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        variant: "secondary"
        size: "sm"
        text: "Tekrar dene"
        onClicked: root.history.loadOlder()
    }
}
