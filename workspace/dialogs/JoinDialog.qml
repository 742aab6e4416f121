import QtQuick
import QtQuick.Layouts
import Zarimok.Ui

// "Davetle katıl": the invite code, stored in capitals (the locale-independent mapping, so
// a typed i becomes I); the field shows exactly what is stored from the first keystroke on.
ModalDialog {
    id: root

    required property string joinCode
    required property bool busy
    // Why the service refused the last submit; empty when it did not.
    property string error

    signal joinCodeEdited(string code)
    signal submitted

    title: "Davetle katıl"

    DialogForm {
        busy: root.busy
        error: root.error
        field: codeField
        submitText: "Katıl"
        onSubmitted: root.submitted()

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0

            DialogFieldLabel {
                id: label

                caption: "Davet kodu"
                field: codeField
            }

            TextInput {
                id: codeField

                objectName: "joinCodeField"
                text: root.joinCode
                required: true
                initialFocus: true
                placeholderText: "ABCD2345"
                Accessible.name: label.caption
                onTextEdited: {
                    const cursor = cursorPosition;
                    root.joinCodeEdited(TextTools.invariantUpper(text));
                    // A stored code that did not change sends no change: the typed letters
                    // would stay as typed (lower case) unless the field takes the code back.
                    if (text !== root.joinCode)
                        text = Qt.binding(() => root.joinCode);
                    cursorPosition = cursor;
                }
            }
        }
    }
}
