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
