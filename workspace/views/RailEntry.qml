import QtQuick
import Zarimok.Workspace
import Zarimok.Ui as Ui

// One community in the rail: its letter in a 48 px button and the white bar beside it.
Item {
    id: root

    required property string name
    required property string letter
    required property bool selected

    signal clicked

    implicitWidth: 72
    implicitHeight: 48

    RailIndicator {
        anchors.verticalCenter: parent.verticalCenter
        selected: root.selected
        pointerOver: button.hovered
    }

    RailButton {
        id: button

        objectName: "railEntryButton"
        anchors.centerIn: parent
        tooltip: root.name
        selected: root.selected
        onClicked: root.clicked()

        contentItem: Text {
            objectName: "railLetter"
            text: root.letter
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: button.lit ? "white" : Ui.Theme.dcText
            font.family: Ui.Theme.fontFamily
            font.pixelSize: 18
            font.weight: Font.Bold

            Behavior on color {
                ColorAnimation { duration: 200 }
            }
        }
    }
}
