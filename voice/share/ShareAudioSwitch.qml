import QtQuick
import QtQuick.Templates as T
import Zarimok.Ui

// "Sesi de paylaş": a small switch, green while on.
T.Switch {
    id: root

    focusPolicy: Qt.StrongFocus
    spacing: 10
    text: "Sesi de paylaş"
    Accessible.role: Accessible.CheckBox
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: checked

    indicator: Rectangle {
        x: root.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 40
        implicitHeight: 24
        radius: 12
        color: root.checked ? Theme.dcGreen : Theme.offline

        Behavior on color {
            ThemeColorAnimation {}
        }

        Rectangle {
            x: root.checked ? parent.width - width - 3 : 3
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            radius: 9
            color: "white"

            Behavior on x {
                ThemeNumberAnimation {}
            }
        }

        FocusRing {
            visible: root.visualFocus
        }
    }

    contentItem: Text {
        leftPadding: root.indicator.width + root.spacing
        text: root.text
        textFormat: Text.PlainText
        verticalAlignment: Text.AlignVCenter
        color: Theme.dcText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.textSm
    }
}
