import QtQuick
import Zarimok.Ui as Ui

// A thin strip over the main column while the gateway connection is down: what the screen
// shows may be out of date until it is back. Read out, never focused.
Rectangle {
    id: root

    readonly property string text: "Bağlantı koptu, yeniden bağlanılıyor..."

    implicitHeight: 24
    color: Ui.Theme.idle
    Accessible.role: Accessible.AlertMessage
    Accessible.name: root.text

    Text {
        objectName: "connectionBarText"
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        text: root.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: Ui.Theme.darkPanel
        font.family: Ui.Theme.fontFamily
        font.pixelSize: Ui.Theme.textXs
        font.weight: Font.DemiBold
    }
}
