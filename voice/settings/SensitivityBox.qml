import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zarimok.Ui

// The microphone sensitivity, 5 to 100 %; the whole box labels its slider.
Rectangle {
    id: root

    required property int percent

    signal moved(int value)

    implicitHeight: column.implicitHeight + 24
    radius: 6
    color: Theme.dcServer

    TapHandler {
        onTapped: slider.forceActiveFocus(Qt.MouseFocusReason)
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
                text: "Mikrofon hassasiyeti"
                textFormat: Text.PlainText
                color: Theme.dcMuted
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }

            Text {
                objectName: "sensitivityValue"
                text: root.percent + "%"
                textFormat: Text.PlainText
                color: Theme.dcHeader
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
        }

        LevelSlider {
            id: slider

            objectName: "sensitivitySlider"
            Layout.fillWidth: true
            from: 5
            to: 100
            stepSize: 1
            snapMode: T.Slider.SnapAlways
            value: root.percent
            fillPercent: value
            focusPolicy: Qt.StrongFocus
            Accessible.name: "Mikrofon hassasiyeti"
            onMoved: root.moved(Math.round(value))
        }

        Text {
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: "Düşük değer sadece yüksek sesi geçirir. Yüksek değer fısıltıyı da alır."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.dcMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textXs
            lineHeight: Theme.leadingRelaxed
        }
    }
}
