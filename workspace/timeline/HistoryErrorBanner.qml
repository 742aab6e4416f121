import QtQuick
import Zarimok.Ui as Ui

// The failure of the last older page, over the top of the timeline: the reader sees it
// wherever the list stands, and the next scroll up tries again.
Rectangle {
    id: root

    // The timeline's paging (a RoomHistory), or null.
    required property var history

    objectName: "historyError"
    visible: !!root.history && root.history.error !== "" && !root.history.loadingOlder
    implicitHeight: line.implicitHeight
    radius: 4
    color: Ui.Theme.dcServer

    Text {
        id: line

        width: parent.width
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
    }

    Accessible.role: Accessible.AlertMessage
    Accessible.name: line.text
}
