import QtQuick
import Zarimok.Ui as Ui
import Zarimok.Voice

// Four rising bars for the media connection's quality: all lit while excellent, none while
// lost. The tooltip says it in words.
Item {
    id: root

    required property int quality // VoiceSession.Quality
    required property string tip
    required property color color

    readonly property int lit: {
        switch (root.quality) {
        case VoiceSession.Excellent:
            return 4;
        case VoiceSession.Good:
            return 3;
        case VoiceSession.Poor:
            return 2;
        default:
            return 0;
        }
    }

    implicitWidth: 16
    implicitHeight: 16
    Accessible.role: Accessible.Indicator
    Accessible.name: root.tip

    Row {
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: 1
        spacing: 1

        Repeater {
            model: 4

            Rectangle {
                required property int index

                anchors.bottom: parent.bottom
                width: 3
                height: 4 + index * 3
                radius: 1
                color: root.color
                opacity: index < root.lit ? 1 : 0.3
            }
        }
    }

    HoverHandler {
        id: hover
    }

    Ui.ThemeToolTip {
        text: root.tip
        visible: hover.hovered
    }
}
