import QtQuick
import Zarimok.Ui

// A presence group's heading, already in capitals; `topGap` keeps it from what is above.
Item {
    id: root

    property alias text: label.text
    property int topGap: 8

    implicitHeight: topGap + label.implicitHeight + 4

    Text {
        id: label

        x: 8
        y: root.topGap
        width: root.width - 16
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Theme.dcMuted
        font.family: Theme.fontFamily
        font.pixelSize: Theme.textXs
        font.weight: Font.Bold
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
}
