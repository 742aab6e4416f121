pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Zarimok.Ui
import Zarimok.Voice

// A heading and its screens or windows, or a muted line when there are none.
ColumnLayout {
    id: root

    required property string heading
    required property string emptyText
    required property string iconName
    required property ShareSourceModel sources
    required property SharePicker picker

    signal share

    spacing: 4

    Text {
        Layout.bottomMargin: 4
        text: root.heading
        textFormat: Text.PlainText
        color: Theme.dcMuted
        font.family: Theme.fontFamily
        font.pixelSize: Theme.textXs
        font.weight: Font.Bold
        font.capitalization: Font.AllUppercase
        Accessible.role: Accessible.Heading
        Accessible.name: root.heading
    }

    Text {
        visible: sourceRepeater.count === 0
        text: root.emptyText
        textFormat: Text.PlainText
        color: Theme.dcMuted
        font.family: Theme.fontFamily
        font.pixelSize: Theme.textSm
    }

    Repeater {
        id: sourceRepeater

        model: root.sources

        SharePickerRow {
            required property int pickIndex

            Layout.fillWidth: true
            objectName: "shareSource" + pickIndex
            iconName: root.iconName
            chosen: root.picker.selectedIndex === pickIndex
            onChoose: root.picker.select(pickIndex)
            onChooseAndShare: {
                root.picker.select(pickIndex);
                root.share();
            }
        }
    }
}
