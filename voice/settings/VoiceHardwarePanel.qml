import QtQuick
import QtQuick.Layouts
import Zarimok.Voice
import Zarimok.Ui

// "Ses & Donanım": microphone and speaker, their tests, sensitivity and noise suppression.
// Made each time the tab is shown; its VoiceHardware reads the preferences and the devices
// then, and frees the microphone when the panel goes.
ColumnLayout {
    id: root

    // The talk keys are heard while another window has the keyboard.
    property bool globalKeys: true

    signal deviceChange(string kind, string deviceId)
    signal voicePrefsChange

    spacing: 20

    VoiceHardware {
        id: hardware

        onDeviceChosen: (kind, deviceId) => root.deviceChange(kind, deviceId)
        onMicPrefsChosen: root.voicePrefsChange()
    }

    VoiceInputSettings {
        id: input

        onMicPrefsChosen: root.voicePrefsChange()
    }

    // Exposed for the views that drive the panel.
    property alias hardware: hardware
    property alias input: input

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 0

        SettingsHeading {
            Layout.fillWidth: true
            bottomPadding: 8
            caption: "Giriş aygıtı"
        }

        DevicePicker {
            objectName: "inputPicker"
            Layout.fillWidth: true
            iconName: "mic"
            entries: hardware.inputEntries
            selectedIndex: hardware.inputIndex
            Accessible.name: "Giriş aygıtı"
            onChosen: deviceId => hardware.chooseInput(deviceId)
        }

        MicTestBox {
            Layout.fillWidth: true
            Layout.topMargin: 12
            hardware: hardware
        }

        SensitivityBox {
            Layout.fillWidth: true
            Layout.topMargin: 16
            percent: hardware.sensitivityPercent
            onMoved: value => hardware.setSensitivityPercent(value)
        }

        NoiseSuppressionRow {
            Layout.fillWidth: true
            Layout.topMargin: 12
            checked: hardware.noiseSuppression
            onToggled: on => hardware.setNoiseSuppression(on)
        }

        InputModeBox {
            objectName: "inputModeBox"
            Layout.fillWidth: true
            Layout.topMargin: 12
            settings: input
            globalKeys: root.globalKeys
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 0

        SettingsHeading {
            Layout.fillWidth: true
            bottomPadding: 8
            caption: "Kısayollar"
        }

        ShortcutsBox {
            objectName: "shortcutsBox"
            Layout.fillWidth: true
            settings: input
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 0

        SettingsHeading {
            Layout.fillWidth: true
            bottomPadding: 8
            caption: "Çıkış aygıtı"
        }

        DevicePicker {
            objectName: "outputPicker"
            Layout.fillWidth: true
            iconName: "volume-2"
            entries: hardware.outputEntries
            selectedIndex: hardware.outputIndex
            Accessible.name: "Çıkış aygıtı"
            onChosen: deviceId => hardware.chooseOutput(deviceId)
        }

        Button {
            objectName: "speakerTestButton"
            Layout.topMargin: 12
            Layout.fillWidth: true
            variant: "secondary"
            text: "Hoparlörü test et"
            onClicked: hardware.testSpeaker()
        }
    }

    Text {
        objectName: "voiceError"
        Layout.fillWidth: true
        visible: hardware.error !== ""
        text: hardware.error
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.dcRed
        font.family: Theme.fontFamily
        font.pixelSize: Theme.textSm
    }

    Text {
        Layout.fillWidth: true
        text: "Konuşurken yeşil çubuk dolmalı. Hoparlör testi seçili çıkıştan kısa bir ton çalar."
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: Theme.dcMuted
        font.family: Theme.fontFamily
        font.pixelSize: Theme.textXs
        lineHeight: Theme.leadingRelaxed
    }
}
