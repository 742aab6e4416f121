import QtQuick
import QtQuick.Layouts
import Zarimok.Ui

// A dialog's form: its blocks 12 px apart and a full-width submit button that is disabled
// while `busy`. Enter in `field` submits like the button; a field that breaks its limits
// stops the submission and says why under itself.
ColumnLayout {
    id: root

    default property alias blocks: blockColumn.data
    property alias submitText: submitButton.text
    property bool busy: false
    // The field whose limits are checked; null for a form without one.
    property TextInput field: null

    signal submitted

    function trySubmit() {
        if (!submitButton.enabled)
            return;
        if (root.field && root.field.missing) {
            root.field.notice("Lütfen bu alanı doldurun.");
            return;
        }
        if (root.field && root.field.tooShort) {
            root.field.notice("Lütfen bu metni en az " + root.field.minimumLength
                              + " karakter olacak şekilde uzatın (şu anda " + root.field.length
                              + " karakter kullanıyorsunuz).");
            return;
        }
        root.submitted();
    }

    Layout.fillWidth: true
    spacing: 12

    Connections {
        target: root.field
        function onAccepted() {
            root.trySubmit();
        }
    }

    ColumnLayout {
        id: blockColumn

        Layout.fillWidth: true
        spacing: 12
    }

    Button {
        id: submitButton

        objectName: "dialogSubmit"
        Layout.fillWidth: true
        enabled: !root.busy
        onClicked: root.trySubmit()
    }
}
