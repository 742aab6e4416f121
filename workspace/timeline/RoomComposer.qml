import QtQuick
import Zarimok.Workspace
import Zarimok.Ui as Ui

// The text room's composer: who is typing, and the message box.
Item {
    id: root

    required property bool hasRoom
    required property string roomName
    required property string draft
    required property bool busy
    // Empty while nobody is shown as typing.
    required property string typingName

    signal edited(string text)
    signal sendRequested
    signal upInEmpty

    readonly property alias field: box.field
    property alias completer: box.completer

    implicitHeight: (typingLine.visible ? typingLine.implicitHeight + 4 : 0) + box.implicitHeight + 24

    Text {
        id: typingLine

        objectName: "typingLine"
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.bottom: box.top
        anchors.bottomMargin: 4
        visible: root.typingName !== ""
        text: root.typingName + " yazıyor..."
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Ui.Theme.dcMuted
        font.family: Ui.Theme.fontFamily
        font.pixelSize: Ui.Theme.textXs
    }

    ComposerBox {
        id: box

        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        showPlus: true
        enabled: root.hasRoom && !root.busy
        draft: root.draft
        placeholder: root.hasRoom ? "Message #" + root.roomName : "Önce bir oda seç"
        onEdited: text => root.edited(text)
        onSendRequested: root.sendRequested()
        onUpInEmpty: root.upInEmpty()
    }
}
