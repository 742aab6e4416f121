import QtQuick
import QtQuick.Layouts

// "Oda ekle": the room's kind, then its name.
NameDialog {
    id: root

    // "TEXT" or "VOICE".
    required property string roomKind

    signal roomKindChosen(string kind)

    title: "Oda ekle"
    fieldCaption: "Oda adı"
    submitText: "Ekle"

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 0

        DialogFieldLabel {
            caption: "Oda tipi"
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            RoomKindToggle {
                objectName: "kindText"
                text: "Metin"
                icon.name: "hash"
                checked: root.roomKind === "TEXT"
                onClicked: root.roomKindChosen("TEXT")
            }

            RoomKindToggle {
                objectName: "kindVoice"
                text: "Ses"
                icon.name: "volume-2"
                checked: root.roomKind === "VOICE"
                onClicked: root.roomKindChosen("VOICE")
            }
        }
    }
}
