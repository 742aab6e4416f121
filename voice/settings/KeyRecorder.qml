import QtQuick
import QtQuick.Layouts
import Zarimok.Ui
import Zarimok.Voice

// One assignable key: its caption, the key's name, and a button that records the next key
// pressed ("Bir tuşa bas..." meanwhile; Escape or leaving the button cancels). "Kaldır"
// clears an assigned key.
RowLayout {
    id: root

    required property VoiceInputSettings settings
    required property string caption
    required property string key

    signal keyChosen(string key)

    property bool recording: false

    spacing: 8

    Text {
        Layout.fillWidth: true
        Layout.alignment: Qt.AlignVCenter
        text: root.caption
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Theme.dcText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.textSm
    }

    Button {
        id: recordButton

        objectName: "keyRecordButton"
        size: "sm"
        variant: root.recording ? "default" : "secondary"
        text: root.recording ? "Bir tuşa bas..." : root.settings.keyName(root.key)
        Accessible.name: root.caption + ": " + text
        Accessible.description: "Değiştirmek için bas, sonra yeni tuşa bas. Escape vazgeçer."
        onClicked: root.recording = !root.recording
        onActiveFocusChanged: {
            if (!activeFocus)
                root.recording = false;
        }
        // While recording every key is the recorder's, even one the window would take as
        // a shortcut (Escape closes the dialog otherwise).
        Keys.onShortcutOverride: event => event.accepted = root.recording
        Keys.onPressed: event => {
            if (!root.recording)
                return;
            event.accepted = true;
            if (event.key === Qt.Key_Escape) {
                root.recording = false;
                return;
            }
            const text = root.settings.keyTextOf(event.key, event.modifiers);
            if (text === "")
                return; // a modifier on its own: wait for the key it goes with
            root.recording = false;
            root.keyChosen(text);
        }
    }

    Button {
        objectName: "keyClearButton"
        visible: root.key !== "" && !root.recording
        size: "sm"
        variant: "secondary"
        text: "Kaldır"
        Accessible.name: root.caption + ": kaldır"
        onClicked: root.keyChosen("")
    }
}
