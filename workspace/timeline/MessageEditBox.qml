import QtQuick
import Zarimok.Workspace
import Zarimok.Ui as Ui

// The field that edits a message in place: Enter saves, Shift+Enter breaks the line, Escape
// cancels. It takes the keyboard focus when it opens.
Column {
    id: root

    required property MessageEditing editing

    spacing: 4

    ComposerBox {
        id: box

        objectName: "messageEditBox"
        width: root.width
        draft: root.editing.editDraft
        placeholder: "Mesajı düzenle"
        onEdited: text => root.editing.editDraft = text
        onSendRequested: root.editing.saveEdit()
        Keys.onEscapePressed: root.editing.cancelEdit()
        // Once shown: the box is made before its place in the message becomes visible.
        Component.onCompleted: Qt.callLater(root.takeFocus)
    }

    function takeFocus() {
        box.field.input.forceActiveFocus();
        box.field.input.cursorPosition = box.field.input.length;
    }

    Text {
        text: "Escape ile vazgeç, Enter ile kaydet"
        textFormat: Text.PlainText
        color: Ui.Theme.dcMuted
        font.family: Ui.Theme.fontFamily
        font.pixelSize: Ui.Theme.textXs
    }
}
