pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Zarimok.Ui

// A device drop-down behind an icon. The entries (maps with "text" and "value") come
// whole from VoiceHardware, the system default first; choosing one reports its value.
Rectangle {
    id: root

    property string iconName
    required property var entries
    required property int selectedIndex

    signal chosen(string deviceId)

    implicitHeight: 36 + 16
    radius: 6
    color: Theme.dcServer

    Icon {
        id: icon

        x: 12
        anchors.verticalCenter: parent.verticalCenter
        name: root.iconName
        size: 16
        color: Theme.dcMuted
    }

    T.ComboBox {
        id: combo

        objectName: "deviceCombo"
        x: icon.x + icon.width + 8
        y: 8
        width: root.width - x - 12
        height: 36
        model: root.entries
        textRole: "text"
        valueRole: "value"
        currentIndex: root.selectedIndex
        hoverEnabled: true
        font.family: Theme.fontFamily
        font.pixelSize: Theme.textSm
        Accessible.name: root.Accessible.name
        onActivated: index => root.chosen(combo.valueAt(index))

        contentItem: Text {
            rightPadding: 24
            text: combo.displayText
            textFormat: Text.PlainText
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
            color: Theme.dcText
            font: combo.font
        }

        indicator: Icon {
            x: combo.width - width
            anchors.verticalCenter: parent.verticalCenter
            name: "chevron-down"
            size: 16
            color: Theme.dcMuted
        }

        background: Item {}

        delegate: T.ItemDelegate {
            id: entry

            required property var modelData
            required property int index

            width: combo.width
            leftPadding: 8
            rightPadding: 8
            topPadding: 6
            bottomPadding: 6
            implicitHeight: implicitContentHeight + topPadding + bottomPadding
            highlighted: combo.highlightedIndex === index
            hoverEnabled: true
            text: modelData.text
            Accessible.name: text

            contentItem: Text {
                text: entry.text
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: entry.highlighted ? "white" : Theme.dcText
                font: combo.font
            }

            background: Rectangle {
                radius: 4
                color: entry.highlighted ? Theme.dcBrand : "transparent"
            }
        }

        popup: T.Popup {
            y: combo.height
            width: combo.width
            implicitHeight: Math.min(contentItem.implicitHeight + 8, 300)
            padding: 4

            contentItem: ListView {
                clip: true
                implicitHeight: contentHeight
                model: combo.delegateModel
                currentIndex: combo.highlightedIndex

                T.ScrollBar.vertical: ThinScrollBar {}
            }

            background: Rectangle {
                radius: 4
                color: Theme.darkPanel
            }
        }
    }
}
