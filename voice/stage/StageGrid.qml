pragma ComponentBehavior: Bound

import QtQuick
import Zarimok.Voice

// The tiles in rows of `tiles.columns` equal cells, 12 px apart, shrinking to fit.
Item {
    id: root

    required property StageTiles tiles
    // The share viewer is open over the stage.
    property bool covered: false

    signal volumeMoved(string key, real level)
    signal mutedForMeToggled(string key, bool muted)

    readonly property real gap: 12
    readonly property real cellWidth: (width - (tiles.columns - 1) * gap) / tiles.columns
    readonly property real cellHeight: (height - (tiles.rows - 1) * gap) / tiles.rows

    Repeater {
        model: root.tiles

        delegate: ParticipantTileView {
            required property int index
            required tileId
            required name
            required videoTrack
            required screenTrack
            required hasScreenAudio
            required local
            required micOn
            required deafened
            required stale
            required speaking
            required voiceVolume
            required shareVolume
            required centerLast
            required voiceMuted
            required shareMuted

            objectName: "tile-" + tileId
            covered: root.covered
            x: centerLast ? (root.width - root.cellWidth) / 2
                          : (index % root.tiles.columns) * (root.cellWidth + root.gap)
            y: Math.floor(index / root.tiles.columns) * (root.cellHeight + root.gap)
            width: root.cellWidth
            height: root.cellHeight
            onVolumeMoved: (key, level) => root.volumeMoved(key, level)
            onMutedForMeToggled: (key, muted) => root.mutedForMeToggled(key, muted)
            onExpand: root.tiles.expandedTileId = tileId
        }
    }
}
