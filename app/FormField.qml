import QtQuick
import QtQuick.Layouts
import Zarimok.Ui as Ui

// One row of the sign-in form: a small capitalised label over its field.
ColumnLayout {
    id: root

    required property string label
    // The form's name for this field; the input is found as "<name>Field".
    required property string name
    property string value
    property alias input: field
    property alias kind: field.kind
    property alias autofillHint: field.autofillHint
    property alias initialFocus: field.initialFocus

    signal edited(string text)
    signal submitted

    spacing: 6

    Ui.FieldLabel {
        Layout.fillWidth: true
        text: root.label
        field: field
        color: Ui.Theme.dcMuted
        font.pixelSize: Ui.Theme.textXs
        font.weight: Font.Bold
        font.letterSpacing: Ui.Theme.textXs * Ui.Theme.trackingWide
    }

    Ui.TextInput {
        id: field
        objectName: root.name + "Field"
        Layout.fillWidth: true
        text: root.value
        Accessible.name: root.label
        onTextEdited: root.edited(text)
        onAccepted: root.submitted()
    }
}
