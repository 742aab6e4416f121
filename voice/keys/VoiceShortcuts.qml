import QtQuick
import Zarimok.Voice

// The voice room's keys while one of our windows has the keyboard: Ctrl+Shift+M the
// microphone, Ctrl+Shift+D deafening, Ctrl+Shift+E leaving (the workspace leaves, since it
// announces it). Each plays its action's cue, as the buttons do.
Item {
    id: root

    required property VoiceSession voice

    signal leaveRequested

    readonly property bool inRoom: root.voice !== null && root.voice.targetRoom !== null
                                   && root.voice.targetRoom !== undefined

    Shortcut {
        sequence: "Ctrl+Shift+M"
        context: Qt.ApplicationShortcut
        enabled: root.inRoom
        onActivated: root.voice.toggleMic()
    }

    Shortcut {
        sequence: "Ctrl+Shift+D"
        context: Qt.ApplicationShortcut
        enabled: root.inRoom
        onActivated: root.voice.toggleDeafen()
    }

    Shortcut {
        sequence: "Ctrl+Shift+E"
        context: Qt.ApplicationShortcut
        enabled: root.inRoom
        onActivated: root.leaveRequested()
    }
}
