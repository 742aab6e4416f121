import QtQuick
import QtQuick.Layouts
import Zarimok.Ui

// One account detail: its caption in small capitals over the value.
Rectangle {
    id: root

    property string caption
    property string value

    implicitHeight: column.implicitHeight + 16
    radius: 6
    color: Theme.dcServer
    Accessible.role: Accessible.StaticText
    Accessible.name: caption + ": " + value

    ColumnLayout {
        id: column

        x: 12
        y: 8
        width: root.width - 24
        spacing: 0

        Text {
            Layout.fillWidth: true
            text: TextTools.turkishUpper(root.caption)
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.dcMuted
            font.family: Theme.fontFamily
            font.pixelSize: 11
            font.weight: Font.DemiBold
        }

        Text {
            Layout.fillWidth: true
            text: root.value
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.dcText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textSm
        }
    }
}
