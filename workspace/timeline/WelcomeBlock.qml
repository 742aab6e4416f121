import QtQuick
import Zarimok.Workspace
import Zarimok.Ui as Ui

// The start of a text room's timeline: "Welcome to #room!".
Item {
    id: root

    required property string roomName

    implicitHeight: 16 + content.implicitHeight + 16

    Column {
        id: content

        x: 16
        y: 16
        width: root.width - 32

        Rectangle {
            width: 68
            height: 68
            radius: 34
            color: Ui.Theme.dcHover

            Ui.Icon {
                anchors.centerIn: parent
                name: "hash"
                size: 40
                width: 40
                height: 40
                color: Ui.Theme.dcHeader
            }
        }

        Item {
            width: 1
            height: 16
        }

        Text {
            objectName: "welcomeHeading"
            width: parent.width
            text: "Welcome to #" + root.roomName + "!"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Ui.Theme.dcHeader
            font.family: Ui.Theme.fontFamily
            font.pixelSize: 32
            font.weight: Font.Bold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Item {
            width: 1
            height: 8
        }

        Text {
            objectName: "welcomeLine"
            width: parent.width
            text: "This is the start of the #" + root.roomName + " channel."
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Ui.Theme.dcMuted
            font.family: Ui.Theme.fontFamily
            font.pixelSize: Ui.Theme.textBase
        }
    }
}
