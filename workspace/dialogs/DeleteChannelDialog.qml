import QtQuick
import QtQuick.Layouts
import Zarimok.Ui

// The question asked before a community is deleted. "Sil" answers yes; "Vazgeç", the close
// button, the backdrop and Escape answer no. "Vazgeç" has the focus, so a stray Enter keeps
// the community.
ModalDialog {
    id: root

    required property string question

    signal answered(bool confirmed)

    title: question
    onClose: root.answered(false)

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        Item {
            Layout.fillWidth: true
        }

        Button {
            id: keepButton

            objectName: "keepChannelButton"
            variant: "secondary"
            text: "Vazgeç"
            focus: true
            Component.onCompleted: forceActiveFocus()
            onClicked: root.answered(false)
        }

        Button {
            objectName: "confirmDeleteButton"
            variant: "danger"
            text: "Sil"
            onClicked: root.answered(true)
        }
    }
}
