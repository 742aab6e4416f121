pragma ComponentBehavior: Bound

import QtQuick
import Zarimok.Workspace

// Who is in one voice room, under its row in the sidebar. For the room the user is
// connected to, the live media state of each person's tile wins over the gateway's report.
Column {
    id: root

    required property string roomId
    // The room's VoiceRosterModel (roles `userId`, `username`, `micOn`, `deafened`).
    required property var roster
    // From the voice session: its tile model (null without a session), who speaks, and the
    // room it is in ("" when none).
    required property var tiles
    required property var speakingIds
    required property string sessionRoomId

    // Bumped whenever a tile changes, so that the entries read the tiles again.
    property int tilesRevision: 0

    leftPadding: 32
    topPadding: visible ? 4 : 0
    spacing: 4
    visible: repeater.count > 0

    Connections {
        target: root.tiles
        ignoreUnknownSignals: true

        function onDataChanged() {
            root.tilesRevision++;
        }
        function onRowsInserted() {
            root.tilesRevision++;
        }
        function onRowsRemoved() {
            root.tilesRevision++;
        }
        function onModelReset() {
            root.tilesRevision++;
        }
    }

    Repeater {
        id: repeater

        model: root.roster

        delegate: VoiceRosterEntry {
            required property string userId
            required property bool micOn
            required property bool deafened

            readonly property var flags: root.tilesRevision,
                VoiceFlags.effective(root.tiles, root.speakingIds, root.sessionRoomId,
                                     root.roomId, userId, micOn, deafened)

            objectName: "rosterEntry"
            width: root.width - root.leftPadding
            effectiveMicOn: flags.micOn
            effectiveDeafened: flags.deafened
            speaking: flags.speaking
        }
    }
}
