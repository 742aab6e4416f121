import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zarimok.Ui
import Zarimok.Voice

// One share over the whole window, above everything else. Closes by double click on the
// picture, Escape, "Küçült" or "Kapat"; `closeRequested` asks the stage to close it.
T.Popup {
    id: root

    // The tile's roles by name (StageTiles.expandedTile); empty when nothing is open.
    property var tile: ({})
    readonly property bool hasTile: tile.tileId !== undefined

    signal volumeMoved(string key, real level)
    signal closeRequested()

    parent: T.Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    z: 1000
    padding: 0
    modal: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape
    visible: hasTile
    onClosed: root.closeRequested()

    T.Overlay.modal: Item {}
    background: Rectangle {
        color: "black"
    }

    contentItem: ColumnLayout {
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            VideoSurface {
                objectName: "viewerVideo"
                anchors.fill: parent
                track: root.tile.screenTrack ?? null
                fit: "contain"
            }

            MouseArea {
                objectName: "viewerPicture"
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onDoubleClicked: root.closeRequested()
            }

            Rectangle {
                width: parent.width
                height: 96
                gradient: Gradient {
                    GradientStop { position: 0; color: "#cc000000" }
                    GradientStop { position: 1; color: "transparent" }
                }
            }

            RowLayout {
                x: 20
                y: 16
                spacing: 12

                Rectangle {
                    Layout.preferredWidth: 36
                    Layout.preferredHeight: 36
                    radius: 18
                    color: Theme.dcGreen20

                    Icon {
                        anchors.centerIn: parent
                        name: "monitor-up"
                        size: 20
                        color: Theme.dcGreen
                    }
                }

                ColumnLayout {
                    spacing: 0

                    Text {
                        text: root.tile.name ?? ""
                        textFormat: Text.PlainText
                        color: "white"
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.textBase
                        font.weight: Font.DemiBold
                    }

                    Text {
                        text: "Ekran paylaşımı · çift tıkla veya Esc ile çık"
                        textFormat: Text.PlainText
                        color: "#a6ffffff"
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.textXs
                    }
                }
            }

            IconButton {
                objectName: "viewerMinimize"
                anchors.right: parent.right
                anchors.rightMargin: 20
                y: 16
                width: 40
                height: 40
                title: "Küçült"
                icon.name: "minimize-2"
                icon.color: "white"
                background: Rectangle {
                    radius: 20
                    color: parent.hovered ? "#33ffffff" : "#1affffff"
                }
                onClicked: root.closeRequested()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: bar.implicitHeight + 40

            BoxShadow {
                anchors.fill: parent
                layers: Theme.shadowHeader
            }

            Rectangle {
                anchors.fill: parent
                color: Theme.darkPanel
            }

            RowLayout {
                id: bar

                anchors.fill: parent
                anchors.leftMargin: 24
                anchors.rightMargin: 24
                anchors.topMargin: 20
                anchors.bottomMargin: 20
                spacing: 24

                Avatar {
                    name: root.tile.name ?? ""
                    size: 36
                    status: "none"
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 12

                    VolumeSlider {
                        objectName: "viewerVoiceVolume"
                        Layout.fillWidth: true
                        visible: root.tile.local === false
                        label: "Konuşma"
                        value: root.tile.voiceVolume ?? 1
                        onLevelMoved: level => root.volumeMoved(root.tile.tileId, level)
                    }

                    VolumeSlider {
                        objectName: "viewerShareVolume"
                        Layout.fillWidth: true
                        visible: root.tile.local === false && root.tile.hasScreenAudio === true
                        label: "Yayın sesi"
                        value: root.tile.shareVolume ?? 1
                        onLevelMoved: level => root.volumeMoved("screen:" + root.tile.tileId, level)
                    }

                    Text {
                        objectName: "viewerNote"
                        visible: text.length > 0
                        text: root.tile.local === true ? "Kendi yayınını izliyorsun"
                            : root.tile.hasScreenAudio === false ? "Bu yayında ayrı bir ses kanalı yok"
                            : ""
                        textFormat: Text.PlainText
                        color: "#80ffffff"
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.textXs
                    }
                }

                T.Button {
                    id: closeButton

                    objectName: "viewerClose"
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    padding: 0
                    implicitWidth: closeRow.implicitWidth + 24
                    implicitHeight: closeRow.implicitHeight + 16
                    Accessible.role: Accessible.Button
                    Accessible.name: "Kapat"
                    onClicked: root.closeRequested()

                    background: Rectangle {
                        radius: 6
                        color: closeButton.hovered ? "#33ffffff" : "#1affffff"
                    }

                    contentItem: Item {
                        RowLayout {
                            id: closeRow

                            anchors.centerIn: parent
                            spacing: 8

                            Icon {
                                name: "x"
                                size: 16
                                color: "white"
                            }

                            Text {
                                text: "Kapat"
                                textFormat: Text.PlainText
                                color: "white"
                                font.family: Theme.fontFamily
                                font.pixelSize: 13
                            }
                        }
                    }
                }
            }
        }
    }
}
