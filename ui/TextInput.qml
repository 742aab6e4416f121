import QtQuick as QQ
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T

// A single-line field. `kind`: "text", "email" or "password". The limits are checked by
// the form through `missing` and `tooShort`, which points at the field with notice();
// `maximumLength` stops typing.
T.TextField {
    id: root

    property string kind: "text"
    property bool required: false
    property int minimumLength: 0
    // What a password manager or autofill should put here ("email", "new-password", ...).
    property string autofillHint: ""
    property bool initialFocus: false

    readonly property bool missing: required && length === 0
    readonly property bool tooShort: length > 0 && length < minimumLength

    // Points the user at this field with a short message under it, as a form does when
    // it refuses to submit.
    function notice(message: string) {
        validationTip.text = message;
        validationTip.open();
        root.forceActiveFocus();
    }

    Layout.fillWidth: true
    implicitWidth: 240
    implicitHeight: 40
    leftPadding: 12
    rightPadding: 12
    topPadding: 4
    bottomPadding: 4
    opacity: enabled ? 1 : 0.5
    verticalAlignment: Qt.AlignVCenter
    selectByMouse: true

    font.family: Theme.fontFamily
    font.pixelSize: Theme.textBase
    color: Theme.dcText
    placeholderTextColor: Theme.dcMuted
    selectionColor: Theme.dcBrand
    selectedTextColor: "white"

    echoMode: kind === "password" ? QQ.TextInput.Password : QQ.TextInput.Normal
    inputMethodHints: kind === "email" ? Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                                       : kind === "password" ? Qt.ImhSensitiveData | Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                                                             : Qt.ImhNone
    Accessible.role: Accessible.EditableText
    Accessible.passwordEdit: kind === "password"

    Component.onCompleted: {
        if (initialFocus)
            forceActiveFocus();
    }
    onTextEdited: validationTip.close()

    Behavior on color {
        ThemeColorAnimation {}
    }

    QQ.Text {
        x: root.leftPadding
        y: root.topPadding
        width: root.width - root.leftPadding - root.rightPadding
        height: root.height - root.topPadding - root.bottomPadding
        visible: root.length === 0 && root.preeditText === ""
        text: root.placeholderText
        textFormat: QQ.Text.PlainText
        font: root.font
        color: root.placeholderTextColor
        verticalAlignment: QQ.Text.AlignVCenter
        elide: QQ.Text.ElideRight
    }

    background: Rectangle {
        radius: 4
        color: Theme.dcServer

        Behavior on color {
            ThemeColorAnimation {}
        }
    }

    ThemeToolTip {
        id: validationTip

        objectName: "validationTip"
        y: root.height + 6
        x: 0
        delay: 0
        timeout: 4000
    }
}
