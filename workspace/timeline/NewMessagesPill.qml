import QtQuick
import QtQuick.Layouts
import Zarimok.Ui as Ui

// Shown while the reader is scrolled up and messages arrived below: their count, and the way
// back down to them.
Rectangle {
    id: root

    // Messages that arrived below.
    required property int count

    signal jumpRequested

    implicitWidth: row.implicitWidth + 16
    implicitHeight: 40
    radius: height / 2
    color: Ui.Theme.dcBrand

    RowLayout {
        id: row

        anchors.centerIn: parent
        spacing: 8

        Text {
            objectName: "newMessagesCount"
            text: root.count + " yeni mesaj"
            textFormat: Text.PlainText
            color: "white"
            font.family: Ui.Theme.fontFamily
            font.pixelSize: Ui.Theme.textSm
            font.weight: Font.Medium
            Accessible.ignored: true
        }

        Ui.Button {
            objectName: "jumpToNewMessages"
            size: "sm"
            variant: "secondary"
            text: "Yeni mesajlara atla"
            Accessible.name: text + ", " + root.count + " yeni mesaj"
            onClicked: root.jumpRequested()
        }
    }
}
