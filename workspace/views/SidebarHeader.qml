import QtQuick
import Zarimok.Workspace
import Zarimok.Ui as Ui

// The top of the room sidebar: the community's name (or "Zarimok") and a chevron.
Item {
    id: root

    required property string title

    implicitHeight: 48
    z: 1

    Ui.BoxShadow {
        anchors.fill: parent
        layers: Ui.Theme.shadowHeader
    }

    Rectangle {
        anchors.fill: parent
        color: headerHover.hovered ? Ui.Theme.dcHover : Ui.Theme.dcChannel

        Behavior on color {
            Ui.ThemeColorAnimation {}
        }
    }

    HoverHandler {
        id: headerHover

        cursorShape: Qt.PointingHandCursor
    }

    Text {
        objectName: "sidebarTitle"
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: chevron.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        text: root.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Ui.Theme.dcHeader
        font.family: Ui.Theme.fontFamily
        font.pixelSize: Ui.Theme.textBase
        font.weight: Font.DemiBold
        font.letterSpacing: Ui.Theme.trackingTight * Ui.Theme.textBase
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Ui.Icon {
        id: chevron

        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron-down"
        size: 20
        width: 20
        height: 20
        color: Ui.Theme.dcText
    }
}
