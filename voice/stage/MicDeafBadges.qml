pragma ComponentBehavior: Bound

import QtQuick
import Zarimok.Ui

// Red badges for a microphone that is off and for deafened; nothing when neither.
Row {
    id: root

    property bool micOn: true
    property bool deafened: false

    spacing: 4
    visible: !micOn || deafened

    Repeater {
        model: [
            { shown: !root.micOn, icon: "mic-off", tip: "Mikrofon kapalı" },
            { shown: root.deafened, icon: "volume-x", tip: "Kulaklık kapalı" }
        ]

        delegate: Rectangle {
            id: badge

            required property var modelData

            visible: modelData.shown
            width: 20
            height: 20
            radius: 10
            color: Theme.dcRed
            Accessible.role: Accessible.Indicator
            Accessible.name: modelData.tip

            Icon {
                anchors.centerIn: parent
                name: badge.modelData.icon
                size: 12
                color: "white"
            }

            HoverHandler {
                id: hover
            }

            ThemeToolTip {
                visible: hover.hovered
                text: badge.modelData.tip
            }
        }
    }
}
