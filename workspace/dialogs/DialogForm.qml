import QtQuick
import QtQuick.Layouts
import Zarimok.Ui

// A dialog's form: its blocks 12 px apart, the reason the service refused the last submit
// (`error`, in red) and a full-width submit button that is disabled while `busy`. Enter in
// `field` submits like the button; a field that breaks its limits stops the submission and
// says why under itself.
ColumnLayout {
    id: root

    default property alias blocks: blockColumn.data
    property alias submitText: submitButton.text
    property bool busy: false
    // Why the last submit was refused; empty when it was not.
    property string error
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

    Text {
        objectName: "dialogError"
        Layout.fillWidth: true
        visible: root.error !== ""
        text: root.error
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.dcRed
        font.family: Theme.fontFamily
        font.pixelSize: Theme.textSm
        lineHeight: Theme.lineSm
        lineHeightMode: Text.FixedHeight
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }

    Button {
        id: submitButton

        objectName: "dialogSubmit"
        Layout.fillWidth: true
        enabled: !root.busy
        onClicked: root.trySubmit()
    }
}
