import QtQuick
import QtQuick.Layouts
import Zarimok.Ui
import Zarimok.Voice

// "Giriş modu": voice activity or push-to-talk, and for push-to-talk its key, the release
// delay and whether the key is heard while another window has the keyboard.
Rectangle {
    id: root

    required property VoiceInputSettings settings
    // The keys are heard wherever the keyboard is.
    required property bool globalKeys

    implicitHeight: column.implicitHeight + 24
    radius: 6
    color: Theme.dcServer

    ColumnLayout {
        id: column

        x: 12
        y: 12
        width: root.width - 24
        spacing: 8

        Text {
            text: "Giriş modu"
            textFormat: Text.PlainText
            color: Theme.dcMuted
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }

        RowLayout {
            spacing: 8

            Button {
                objectName: "voiceActivityMode"
                size: "sm"
                variant: root.settings.pushToTalk ? "secondary" : "default"
                text: "Ses etkinliği"
                checkable: true
                checked: !root.settings.pushToTalk
                Accessible.role: Accessible.RadioButton
                onClicked: root.settings.pushToTalk = false
            }

            Button {
                objectName: "pushToTalkMode"
                size: "sm"
                variant: root.settings.pushToTalk ? "default" : "secondary"
                text: "Bas-konuş"
                checkable: true
                checked: root.settings.pushToTalk
                Accessible.role: Accessible.RadioButton
                onClicked: root.settings.pushToTalk = true
            }
        }

        KeyRecorder {
            objectName: "pushToTalkKeyRecorder"
            Layout.fillWidth: true
            visible: root.settings.pushToTalk
            settings: root.settings
            caption: "Bas-konuş tuşu"
            key: root.settings.pushToTalkKey
            onKeyChosen: key => root.settings.assignKey("pushToTalk", key)
        }

        Text {
            objectName: "releaseDelay"
            Layout.fillWidth: true
            visible: root.settings.pushToTalk
            text: "Tuşu bıraktıktan " + root.settings.releaseDelayMs
                  + " ms sonra mikrofon kapanır, son hece kesilmez."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.dcMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textXs
            lineHeight: Theme.leadingRelaxed
        }

        Text {
            objectName: "focusOnlyNote"
            Layout.fillWidth: true
            visible: !root.globalKeys
            text: "Bu masaüstünde tuşlar yalnızca Zarimok penceresi odaktayken çalışır."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.idle
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textXs
            lineHeight: Theme.leadingRelaxed
        }
    }
}
