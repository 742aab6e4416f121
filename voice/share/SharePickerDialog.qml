pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zarimok.Ui
import Zarimok.Voice

// The picker of what to share on a desktop without the platform's own: the screens, the
// windows, the sound switch, and "Paylaş" / "İptal". Escape cancels.
Rectangle {
    id: root

    required property SharePicker picker

    color: Theme.dcChannel
    implicitWidth: 560
    implicitHeight: 520
    focus: true

    Keys.onEscapePressed: root.picker.cancel()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        Text {
            Layout.fillWidth: true
            text: "Ekranını paylaş"
            textFormat: Text.PlainText
            color: Theme.dcHeader
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textXl
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 6
            color: Theme.dcServer
            clip: true

            Flickable {
                id: list

                anchors.fill: parent
                anchors.margins: 8
                contentHeight: sections.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                T.ScrollBar.vertical: ThinScrollBar {}

                ColumnLayout {
                    id: sections

                    width: list.width - 8
                    spacing: 16

                    SharePickerSection {
                        Layout.fillWidth: true
                        heading: "Ekranlar"
                        emptyText: "Paylaşılabilecek ekran yok"
                        iconName: "monitor-up"
                        sources: root.picker.screens
                        picker: root.picker
                        onShare: root.picker.accept()
                    }

                    SharePickerSection {
                        Layout.fillWidth: true
                        heading: "Pencereler"
                        emptyText: "Paylaşılabilecek pencere yok"
                        iconName: ""
                        sources: root.picker.windows
                        picker: root.picker
                        onShare: root.picker.accept()
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            ShareAudioSwitch {
                objectName: "shareAudioSwitch"
                visible: root.picker.audioAvailable
                checked: root.picker.shareAudio
                onToggled: root.picker.shareAudio = checked
            }

            Item {
                Layout.fillWidth: true
            }

            Button {
                objectName: "cancelShareButton"
                variant: "secondary"
                text: "İptal"
                onClicked: root.picker.cancel()
            }

            Button {
                objectName: "shareButton"
                text: "Paylaş"
                enabled: root.picker.selectedIndex >= 0
                onClicked: root.picker.accept()
            }
        }
    }
}
