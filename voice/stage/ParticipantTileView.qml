import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Zarimok.Ui
import Zarimok.Voice

// One participant in the stage's grid: the share, the camera or the avatar, the name chip,
// badges, and on remote tiles the level panel that shows under the pointer.
Item {
    id: root

    property string tileId
    property string name
    property VideoFrameSource videoTrack: null
    property VideoFrameSource screenTrack: null
    property bool hasScreenAudio: false
    property bool local: false
    property bool micOn: true
    property bool deafened: false
    // Kept from before the media connection went: greyed until it is back.
    property bool stale: false
    property bool speaking: false
    property real voiceVolume: 1
    property real shareVolume: 1
    // Silenced for this user only.
    property bool voiceMuted: false
    property bool shareMuted: false
    // The lone last tile of a three-tile grid; the grid centres it.
    property bool centerLast: false
    // Something over the stage (the share viewer) owns the Escape key.
    property bool covered: false
    // Escape put the level panel away; it comes back once the pointer has left the tile.
    property bool panelDismissed: false

    readonly property bool sharing: screenTrack !== null

    signal volumeMoved(string key, real level)
    signal mutedForMeToggled(string key, bool muted)
    signal expand()

    Accessible.role: Accessible.Grouping
    Accessible.name: name
    Accessible.description: stale ? "Bağlantı bekleniyor" : ""

    SpeakingRing {
        objectName: "speakingRing"
        target: frame
        active: root.speaking && !root.sharing
        radius: 12
    }

    Rectangle {
        objectName: "shareRing"
        visible: root.sharing
        anchors.fill: frame
        anchors.margins: -2
        radius: 14
        color: "transparent"
        border.width: 2
        border.color: Theme.dcGreen80
    }

    Rectangle {
        id: frame

        anchors.fill: parent
        radius: 12
        color: Theme.dcChat
        // Nothing on the tile reaches its neighbours when the cell is smaller than what it
        // holds (the avatar and name, the level panel): a rectangular clip, which both scene
        // graphs draw. The corners stay round: pictures are cut to them below, and the rest
        // keeps 12 px from the sides (the avatar too, on any tile wider than 120 px).
        clip: true

        Item {
            id: content

            anchors.fill: parent
            opacity: root.stale ? 0.35 : 1
            // Pictures are cut to the rounded frame: by this mask, or by the surface itself
            // where the scene graph cannot draw masks.
            layer.enabled: video.visible && !video.cutsOwnCorners
            layer.effect: OpacityMask {
                maskSource: Rectangle {
                    width: content.width
                    height: content.height
                    radius: 12
                }
            }

            VideoSurface {
                id: video

                anchors.fill: parent
                radius: 12
                visible: track !== null
                track: root.sharing ? root.screenTrack : root.videoTrack
                fit: root.sharing ? "contain" : "cover"
            }

            ColumnLayout {
                anchors.centerIn: parent
                visible: !video.visible
                spacing: 16

                Avatar {
                    Layout.alignment: Qt.AlignHCenter
                    name: root.name
                    size: 96
                    status: "none"
                }

                Text {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.maximumWidth: frame.width - 24
                    text: root.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textBase
                    font.weight: Font.Bold
                }
            }
        }

        HoverHandler {
            id: tileHover

            onHoveredChanged: {
                if (!hovered)
                    root.panelDismissed = false;
            }
        }

        // Escape puts the level panel away as it closes a menu; an open menu or the viewer
        // takes the key first.
        Shortcut {
            sequence: "Escape"
            enabled: volumePanel.shown && !root.covered && OpenMenus.count === 0
            onActivated: root.panelDismissed = true
        }

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.LeftButton
            cursorShape: root.sharing ? Qt.PointingHandCursor : Qt.ArrowCursor
            onDoubleClicked: {
                if (root.sharing)
                    root.expand();
            }
        }

        Rectangle {
            objectName: "nameChip"
            x: 8
            y: parent.height - height - 8
            width: chipRow.implicitWidth + 16
            height: chipRow.implicitHeight + 4
            radius: 4
            color: "#80000000"

            RowLayout {
                id: chipRow

                anchors.centerIn: parent
                spacing: 6

                Icon {
                    visible: root.sharing
                    name: "monitor-up"
                    size: 14
                    color: Theme.dcGreen
                }

                Text {
                    Layout.maximumWidth: frame.width / 2
                    text: root.name
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: "white"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textXs
                }
            }
        }

        Row {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 8
            spacing: 4

            IconButton {
                objectName: "expandButton"
                visible: root.sharing
                width: 20
                height: 20
                title: "Tam ekran"
                icon.name: "maximize-2"
                icon.width: 12
                icon.color: "white"
                background: Rectangle {
                    radius: 10
                    color: parent.hovered ? "#bf000000" : "#8c000000"
                }
                onClicked: root.expand()
            }

            // Silenced for this user: a crossed speaker beside the participant's own badges.
            Rectangle {
                objectName: "mutedForMeBadge"
                visible: root.voiceMuted
                width: 20
                height: 20
                radius: 10
                color: "#8c000000"
                Accessible.role: Accessible.StaticText
                Accessible.name: "Senin için susturuldu"

                Icon {
                    anchors.centerIn: parent
                    name: "volume-off"
                    size: 12
                    color: Theme.dcRed
                }
            }

            MicDeafBadges {
                micOn: root.micOn
                deafened: root.deafened
            }
        }

        TileVolumePanel {
            id: volumePanel

            readonly property bool shown: visible && tileHover.hovered && !root.panelDismissed

            objectName: "volumePanel"
            visible: !root.local
            x: 12
            width: parent.width - 24
            y: parent.height - 44 - height
            opacity: shown ? 1 : 0
            tileId: root.tileId
            voiceVolume: root.voiceVolume
            shareVolume: root.shareVolume
            showShareVolume: root.sharing && root.hasScreenAudio
            voiceMuted: root.voiceMuted
            shareMuted: root.shareMuted
            onVolumeMoved: (key, level) => root.volumeMoved(key, level)
            onMutedForMeToggled: (key, muted) => root.mutedForMeToggled(key, muted)

            Behavior on opacity {
                ThemeNumberAnimation {}
            }
        }
    }
}
