import QtQuick
import QtQuick.Templates as T
import Zarimok.Workspace
import Zarimok.Ui as Ui

// The top of the room sidebar: the community's name (or "Zarimok") and a chevron, which opens
// the community menu while it has something to offer.
Item {
    id: root

    required property string title
    // A member who does not own the community may leave it.
    property bool canLeave: false

    signal leaveRequested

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

        cursorShape: root.canLeave ? Qt.PointingHandCursor : Qt.ArrowCursor
    }

    T.AbstractButton {
        id: menuButton

        objectName: "communityMenuButton"
        anchors.fill: parent
        enabled: root.canLeave
        focusPolicy: Qt.StrongFocus
        Accessible.role: Accessible.ButtonMenu
        Accessible.name: "Üst kanal menüsü: " + root.title
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        onClicked: menu.visible ? menu.close() : menu.open()

        Rectangle {
            anchors.fill: parent
            color: "transparent"
            border.width: 2
            border.color: Ui.Theme.dcBrand
            visible: menuButton.visualFocus
        }
    }

    CommunityMenu {
        id: menu

        objectName: "communityMenu"
        x: 8
        y: root.height + 4
        width: root.width - 16
        onLeaveRequested: root.leaveRequested()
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
