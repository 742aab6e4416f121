pragma ComponentBehavior: Bound

import QtQuick
import Zarimok.Voice

// The tiles in rows of `tiles.columns` equal cells, 12 px apart, shrinking to fit.
Item {
    id: root

    required property StageTiles tiles

    signal volumeMoved(string key, real level)

    readonly property real gap: 12
    readonly property real cellWidth: (width - (tiles.columns - 1) * gap) / tiles.columns
    readonly property real cellHeight: (height - (tiles.rows - 1) * gap) / tiles.rows

    Repeater {
        model: root.tiles

        delegate: ParticipantTileView {
            required property int index
            required property string tileId
            required property string name
            required property var videoTrack
            required property var screenTrack
            required property bool hasScreenAudio
            required property bool local
            required property bool micOn
            required property bool deafened
            required property bool speaking
            required property real voiceVolume
            required property real shareVolume
            required property bool centerLast

            objectName: "tile-" + tileId
            x: centerLast ? (root.width - root.cellWidth) / 2
                          : (index % root.tiles.columns) * (root.cellWidth + root.gap)
            y: Math.floor(index / root.tiles.columns) * (root.cellHeight + root.gap)
            width: root.cellWidth
            height: root.cellHeight
            onVolumeMoved: (key, level) => root.volumeMoved(key, level)
            onExpand: root.tiles.expandedTileId = tileId
        }
    }
}
