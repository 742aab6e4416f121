pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Zarimok.Ui
import Zarimok.Voice

// The keyboard shortcuts: the fixed ones of our window and the assignable global toggles.
Rectangle {
    id: root

    required property VoiceInputSettings settings

    implicitHeight: column.implicitHeight + 24
    radius: 6
    color: Theme.dcServer

    ColumnLayout {
        id: column

        x: 12
        y: 12
        width: root.width - 24
        spacing: 8

        Repeater {
            model: [
                { keys: "Ctrl+Shift+M", action: "Mikrofonu aç/kapat" },
                { keys: "Ctrl+Shift+D", action: "Kulaklığı aç/kapat" },
                { keys: "Ctrl+Shift+E", action: "Ses odasından ayrıl" }
            ]

            delegate: RowLayout {
                id: line

                required property var modelData

                Layout.fillWidth: true
                Accessible.role: Accessible.StaticText
                Accessible.name: modelData.action + ": " + modelData.keys

                Text {
                    Layout.fillWidth: true
                    text: line.modelData.action
                    textFormat: Text.PlainText
                    color: Theme.dcText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textSm
                }

                Rectangle {
                    implicitWidth: keysText.implicitWidth + 12
                    implicitHeight: keysText.implicitHeight + 4
                    radius: 4
                    color: "#1e1f22"

                    Text {
                        id: keysText

                        anchors.centerIn: parent
                        text: line.modelData.keys
                        textFormat: Text.PlainText
                        color: Theme.dcHeader
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.textXs
                    }
                }
            }
        }

        KeyRecorder {
            objectName: "muteKeyRecorder"
            Layout.fillWidth: true
            Layout.topMargin: 4
            settings: root.settings
            caption: "Her yerde mikrofonu aç/kapat"
            key: root.settings.muteKey
            onKeyChosen: key => root.settings.assignKey("mute", key)
        }

        KeyRecorder {
            objectName: "deafenKeyRecorder"
            Layout.fillWidth: true
            settings: root.settings
            caption: "Her yerde kulaklığı aç/kapat"
            key: root.settings.deafenKey
            onKeyChosen: key => root.settings.assignKey("deafen", key)
        }
    }
}
