import QtQuick
import QtQuick.Layouts
import Zarimok.Voice
import QtQuick.Templates as T
import Zarimok.Ui

// "Masaüstü bildirimleri": whether direct messages and mentions raise desktop
// notifications. The whole row toggles the switch.
Rectangle {
    id: root

    required property NotificationSettings settings

    implicitHeight: row.implicitHeight + 24
    radius: 6
    color: Theme.dcServer

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.settings.desktopNotifications = !root.settings.desktopNotifications
    }

    RowLayout {
        id: row

        x: 12
        y: 12
        width: root.width - 24
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0

            Text {
                Layout.fillWidth: true
                text: "Masaüstü bildirimleri"
                textFormat: Text.PlainText
                color: Theme.dcHeader
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textSm
            }

            Text {
                Layout.fillWidth: true
                text: "Direkt mesajlar ve senden bahseden mesajlar için"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.dcMuted
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textXs
            }
        }

        T.Switch {
            id: toggle

            objectName: "desktopNotificationsSwitch"
            checked: root.settings.desktopNotifications
            focusPolicy: Qt.StrongFocus
            implicitWidth: 40
            implicitHeight: 24
            Accessible.name: "Masaüstü bildirimleri"
            onToggled: root.settings.desktopNotifications = checked

            indicator: Rectangle {
                width: 40
                height: 24
                radius: 12
                color: toggle.checked ? Theme.dcGreen : Theme.offline

                Rectangle {
                    x: toggle.checked ? parent.width - width - 3 : 3
                    y: 3
                    width: 18
                    height: 18
                    radius: 9
                    color: "white"

                    Behavior on x {
                        ThemeNumberAnimation {}
                    }
                }

                FocusRing {
                    visible: toggle.visualFocus
                }
            }
        }
    }
}
