import QtQuick
import Zarimok.Ui as Ui

// What stands above a timeline's oldest held message: "Yükleniyor..." while an older page
// loads, and `start` (the room's welcome) once nothing is older.
Column {
    id: root

    // The timeline's paging; null for a timeline without it, which always shows `start`.
    required property var history
    property Component start: null

    readonly property bool startReached: !root.history || root.history.startReached

    Text {
        objectName: "historyLoading"
        visible: !!root.history && root.history.loadingOlder
        x: 16
        width: root.width - 32
        height: visible ? 32 : 0
        verticalAlignment: Text.AlignVCenter
        text: "Yükleniyor..."
        textFormat: Text.PlainText
        color: Ui.Theme.dcMuted
        font.family: Ui.Theme.fontFamily
        font.pixelSize: Ui.Theme.textSm
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Loader {
        width: root.width
        active: root.startReached && root.start !== null
        sourceComponent: root.start
    }
}
