import QtQuick
import QtQuick.Layouts
import Zarimok.Ui

// The shape of the two naming dialogs: an optional block above, the labelled name field
// (2 to 32 characters, focused at once) and the submit button.
ModalDialog {
    id: root

    required property string nameDraft
    required property bool busy
    // Why the service refused the last submit; empty when it did not.
    property string error
    property alias fieldCaption: label.caption
    property alias submitText: form.submitText
    default property alias above: extra.data

    signal nameEdited(string text)
    signal submitted

    DialogForm {
        id: form

        busy: root.busy
        error: root.error
        field: nameField
        onSubmitted: root.submitted()

        ColumnLayout {
            id: extra

            Layout.fillWidth: true
            spacing: 0
            visible: children.length > 0
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0

            DialogFieldLabel {
                id: label

                field: nameField
            }

            TextInput {
                id: nameField

                objectName: "nameField"
                text: root.nameDraft
                required: true
                minimumLength: 2
                maximumLength: 32
                initialFocus: true
                Accessible.name: label.caption
                onTextEdited: {
                    const cursor = cursorPosition;
                    root.nameEdited(text);
                    cursorPosition = cursor;
                }
            }
        }
    }
}
