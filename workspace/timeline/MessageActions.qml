pragma ComponentBehavior: Bound

import QtQuick
import Zarimok.Workspace
import Zarimok.Ui as Ui

// "Düzenle" and "Sil" over a message, each only for who may use it (asked when they show,
// since a role can change while the list stays).
Row {
    id: root

    property MessageEditing editing: null
    required property string messageId
    required property string authorId
    required property bool shown

    readonly property bool focusInside: editButton.activeFocus || deleteButton.activeFocus

    spacing: 4
    visible: root.editing !== null && (root.shown || root.focusInside)

    Ui.Button {
        id: editButton

        objectName: "editMessageButton"
        visible: root.visible && root.editing.canEdit(root.authorId)
        variant: "secondary"
        size: "sm"
        // Reached by Tab; a click leaves the focus where it was, since the buttons hide as
        // soon as they are used.
        focusPolicy: Qt.TabFocus
        text: "Düzenle"
        Accessible.name: "Düzenle"
        onClicked: root.editing.startEdit(root.messageId)
    }

    Ui.Button {
        id: deleteButton

        objectName: "deleteMessageButton"
        visible: root.visible && root.editing.canDelete(root.authorId)
        variant: "secondary"
        size: "sm"
        focusPolicy: Qt.TabFocus
        text: "Sil"
        Accessible.name: "Sil"
        onClicked: root.editing.requestDelete(root.messageId)
    }
}
