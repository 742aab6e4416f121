import QtQuick
import QtQuick.Layouts
import Zarimok.Voice
import Zarimok.Ui

// The microphone test: its state, the level meter and the start/stop button.
Rectangle {
    id: root

    required property VoiceHardware hardware

    implicitHeight: column.implicitHeight + 24
    radius: 6
    color: Theme.dcServer

    // The meter reads the capture once per displayed frame while the test runs.
    FrameAnimation {
        running: root.hardware.micTesting
        onTriggered: root.hardware.updateMicLevel()
    }

    ColumnLayout {
        id: column

        x: 12
        y: 12
        width: root.width - 24
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 8

            Text {
                Layout.fillWidth: true
                text: "Mikrofon testi"
                textFormat: Text.PlainText
                color: Theme.dcMuted
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }

            Text {
                objectName: "micTestState"
                text: root.hardware.micTesting ? "Dinleniyor..." : "Kapalı"
                textFormat: Text.PlainText
                color: Theme.dcMuted
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
        }

        Rectangle {
            objectName: "micMeter"
            Layout.fillWidth: true
            Layout.bottomMargin: 12
            implicitHeight: 8
            radius: 4
            color: "#1e1f22"
            Accessible.role: Accessible.ProgressBar
            Accessible.name: root.hardware.gateOpen ? "Mikrofon seviyesi, ses geçiyor"
                                                    : "Mikrofon seviyesi"

            // Lit while the voice gate would let this sound through, dim below its mark.
            Rectangle {
                objectName: "micMeterFill"
                width: parent.width * Math.round(root.hardware.micLevel * 100) / 100
                height: parent.height
                radius: 4
                color: Theme.dcGreen
                opacity: root.hardware.gateOpen ? 1 : 0.45

                Behavior on width {
                    NumberAnimation {
                        duration: 75
                    }
                }
            }

            // The level the sensitivity asks for before the microphone is sent.
            Rectangle {
                objectName: "gateMark"
                x: Math.round(parent.width * root.hardware.gateMark) - width / 2
                anchors.verticalCenter: parent.verticalCenter
                width: 2
                height: 14
                radius: 1
                color: Theme.dcHeader
            }
        }

        Button {
            objectName: "micTestButton"
            Layout.fillWidth: true
            variant: root.hardware.micTesting ? "secondary" : "default"
            text: root.hardware.micTesting ? "Testi durdur" : "Mikrofonu test et"
            onClicked: {
                if (root.hardware.micTesting)
                    root.hardware.stopMicTest();
                else
                    root.hardware.startMicTest();
            }
        }
    }
}
