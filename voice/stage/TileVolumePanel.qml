import QtQuick
import QtQuick.Layouts
import Zarimok.Ui

// The levels of one remote participant over its tile: the voice, and the share's sound
// while it shares one, each with its own "Benim için sustur" (the slider's icon) that
// silences it for this user only. Swallows the clicks made on it.
Item {
    id: root

    property string tileId
    property real voiceVolume: 1
    property real shareVolume: 1
    property bool showShareVolume: false
    property bool voiceMuted: false
    property bool shareMuted: false

    signal volumeMoved(string key, real level)
    signal mutedForMeToggled(string key, bool muted)

    implicitHeight: column.implicitHeight + 24

    BoxShadow {
        anchors.fill: parent
        radius: 16
        layers: Theme.shadowExtraLarge
    }

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: "#e0111214"
        border.width: 1
        border.color: "#1affffff"
    }

    // Clicks and double clicks here are not the tile's.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onDoubleClicked: mouse => mouse.accepted = true
    }

    ColumnLayout {
        id: column

        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        VolumeSlider {
            objectName: "voiceVolumeSlider"
            Layout.fillWidth: true
            label: "Konuşma"
            value: root.voiceVolume
            offersMute: true
            muted: root.voiceMuted
            onLevelMoved: level => root.volumeMoved(root.tileId, level)
            onMutedForMeToggled: root.mutedForMeToggled(root.tileId, !root.voiceMuted)
        }

        VolumeSlider {
            objectName: "shareVolumeSlider"
            Layout.fillWidth: true
            visible: root.showShareVolume
            label: "Yayın sesi"
            value: root.shareVolume
            offersMute: true
            muted: root.shareMuted
            onLevelMoved: level => root.volumeMoved("screen:" + root.tileId, level)
            onMutedForMeToggled: root.mutedForMeToggled("screen:" + root.tileId, !root.shareMuted)
        }
    }
}
