import QtQuick
import QtQuick.Layouts
import Zarimok.Ui

// One labelled playback level, 0 to 1. The whole row is the slider's label: a click on the
// icon or the text focuses the slider.
Item {
    id: root

    property string label
    property real value: 1
    readonly property int percent: Math.round(value * 100)

    // The new level, 0 to 1, on every step of a drag or key press.
    signal levelMoved(real level)

    implicitWidth: 240
    implicitHeight: row.implicitHeight

    TapHandler {
        onTapped: slider.forceActiveFocus(Qt.MouseFocusReason)
    }

    RowLayout {
        id: row

        anchors.fill: parent
        spacing: 12

        Rectangle {
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            Layout.alignment: Qt.AlignVCenter
            radius: 16
            color: "#1affffff"

            Icon {
                objectName: "volumeIcon"
                anchors.centerIn: parent
                name: root.percent === 0 ? "volume-x" : "volume-2"
                size: 14
                color: root.percent === 0 ? Theme.dcRed : Theme.dcGreen
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 6

            RowLayout {
                Layout.fillWidth: true

                Text {
                    Layout.fillWidth: true
                    text: TextTools.turkishUpper(root.label)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: "#8cffffff"
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    font.letterSpacing: 11 * Theme.trackingWide
                }

                Text {
                    objectName: "volumePercent"
                    text: root.percent + "%"
                    textFormat: Text.PlainText
                    color: "#ccffffff"
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
            }

            LevelSlider {
                id: slider

                objectName: "volumeSlider"
                Layout.fillWidth: true
                from: 0
                to: 100
                stepSize: 1
                value: root.percent
                fillPercent: root.percent
                focusPolicy: Qt.StrongFocus
                Accessible.name: root.label
                onMoved: root.levelMoved(value / 100)
            }
        }
    }
}
