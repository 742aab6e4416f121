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
    // From the voice session: its tiles, who speaks, and the room it is in ("" when none).
    required property var tiles
    required property var speakingIds
    required property string sessionRoomId

    leftPadding: 32
    topPadding: visible ? 4 : 0
    spacing: 4
    visible: repeater.count > 0

    Repeater {
        id: repeater

        model: root.roster

        delegate: VoiceRosterEntry {
            id: entry

            required property string userId
            required property bool micOn
            required property bool deafened

            readonly property var flags: VoiceFlags.effective(root.tiles, root.speakingIds,
                                                              root.sessionRoomId, root.roomId,
                                                              userId, micOn, deafened)

            width: root.width - root.leftPadding
            effectiveMicOn: flags.micOn
            effectiveDeafened: flags.deafened
            speaking: flags.speaking
        }
    }
}
