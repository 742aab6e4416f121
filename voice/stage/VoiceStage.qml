import QtQuick
import QtQuick.Layouts
import Zarimok.Ui
import Zarimok.Voice

// The connected voice room in the main column: the tile grid, the control bar, and the
// viewer of an opened share. The workspace leaves the room and sends memes.
Item {
    id: root

    required property VoiceSession voice

    signal leaveRequested()
    signal memeRequested(string clipId)

    StageTiles {
        id: stageTiles

        session: root.voice
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: Theme.dcServer

            StageGrid {
                objectName: "stageGrid"
                anchors.fill: parent
                anchors.margins: 12
                tiles: stageTiles
                covered: shareViewer.visible
                onVolumeMoved: (key, level) => root.voice.setUserVolume(key, level)
                onMutedForMeToggled: (key, muted) => root.voice.setMutedForMe(key, muted)
            }

            // While the media connection is being regained the grid is a picture of the
            // past: say so above it.
            Rectangle {
                objectName: "stageStatus"
                anchors.top: parent.top
                anchors.topMargin: 20
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.voice.state === VoiceSession.Reconnecting
                width: statusLine.implicitWidth + 32
                height: statusLine.implicitHeight + 12
                radius: height / 2
                color: "#cc111214"

                Text {
                    id: statusLine

                    anchors.centerIn: parent
                    text: root.voice.statusText
                    textFormat: Text.PlainText
                    color: Theme.dcHeader
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textSm
                    font.weight: Font.DemiBold
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }

        StageControlBar {
            objectName: "controlBar"
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            voice: root.voice
            onLeaveRequested: root.leaveRequested()
            onMemeRequested: clipId => root.memeRequested(clipId)
        }
    }

    ShareViewer {
        id: shareViewer

        objectName: "shareViewer"
        tile: stageTiles.expandedTile
        onVolumeMoved: (key, level) => root.voice.setUserVolume(key, level)
        onCloseRequested: stageTiles.expandedTileId = ""
    }
}
