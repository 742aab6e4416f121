import QtQuick
import Zarimok.Workspace
import Zarimok.Ui as Ui

// The red count of unread messages beside a room's name; "99+" above 99, and "@" before it
// when one of them mentions the user.
Rectangle {
    id: root

    property int count: 0
    property bool mention: false
    readonly property string number: count > 99 ? "99+" : String(count)
    readonly property string label: mention ? (count > 0 ? "@" + number : "@") : number

    implicitWidth: Math.max(18, countText.implicitWidth + 12)
    implicitHeight: 18
    width: implicitWidth
    height: implicitHeight
    radius: height / 2
    color: Ui.Theme.dcRed

    Text {
        id: countText

        objectName: "unreadCount"
        anchors.centerIn: parent
        text: root.label
        textFormat: Text.PlainText
        color: "white"
        font.family: Ui.Theme.fontFamily
        font.pixelSize: 11
        font.weight: Font.Bold
        lineHeight: font.pixelSize * Ui.Theme.leadingNone
        lineHeightMode: Text.FixedHeight
    }
}
