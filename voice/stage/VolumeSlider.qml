import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zarimok.Ui

// One labelled playback level, 0 to 2 (200 %), with 100 % marked on the track. The whole row
// is the slider's label: a click on the icon or the text focuses the slider.
Item {
    id: root

    property string label
    property real value: 1
    readonly property int percent: Math.round(value * 100)
    // The icon is a "Benim için sustur" / "Sesi aç" button; `muted` is its state.
    property bool offersMute: false
    property bool muted: false

    // The new level, 0 to 2, on every step of a drag or key press.
    signal levelMoved(real level)
    signal mutedForMeToggled

    implicitWidth: 240
    implicitHeight: row.implicitHeight

    TapHandler {
        onTapped: slider.forceActiveFocus(Qt.MouseFocusReason)
    }

    RowLayout {
        id: row

        anchors.fill: parent
        spacing: 12

        // Where the stage offers it, the icon silences this sound for this user only.
        T.AbstractButton {
            id: muteButton

            objectName: "muteForMeButton"
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            Layout.alignment: Qt.AlignVCenter
            enabled: root.offersMute
            hoverEnabled: true
            focusPolicy: root.offersMute ? Qt.StrongFocus : Qt.NoFocus
            Accessible.role: root.offersMute ? Accessible.Button : Accessible.Graphic
            Accessible.name: root.offersMute ? root.label + ": " + muteTip.text : root.label
            Accessible.ignored: !root.offersMute
            Keys.onReturnPressed: muteButton.clicked()
            Keys.onEnterPressed: muteButton.clicked()
            onClicked: root.mutedForMeToggled()

            background: Rectangle {
                radius: 16
                color: muteButton.hovered ? "#33ffffff" : "#1affffff"
                border.width: muteButton.visualFocus ? 2 : 0
                border.color: Theme.dcLink
            }

            contentItem: Item {
                Icon {
                    objectName: "volumeIcon"
                    anchors.centerIn: parent
                    name: root.muted ? "volume-off" : root.percent === 0 ? "volume-x" : "volume-2"
                    size: 14
                    color: root.muted || root.percent === 0 ? Theme.dcRed : Theme.dcGreen
                }
            }

            ThemeToolTip {
                id: muteTip

                visible: root.offersMute && (muteButton.hovered || muteButton.visualFocus)
                text: root.muted ? "Sesi aç" : "Benim için sustur"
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
                to: 200
                stepSize: 1
                value: root.percent
                fillPercent: root.percent / 2
                focusPolicy: Qt.StrongFocus
                // A silenced sound keeps its level for when it is heard again.
                opacity: root.muted ? 0.5 : 1
                Accessible.name: root.label
                onMoved: root.levelMoved(value / 100)

                // Where the level is as received: the thumb's centre at 100 %.
                Rectangle {
                    objectName: "fullLevelMark"
                    x: slider.leftPadding + (slider.availableWidth - 16) / 2 + 8 - width / 2
                    anchors.verticalCenter: parent.verticalCenter
                    width: 2
                    height: 14
                    radius: 1
                    color: "#b3ffffff"
                }
            }
        }
    }
}
