import QtQuick
import Zarimok.Workspace
import QtQuick.Templates as T
import Zarimok.Ui as Ui

// One card of the welcome view: an icon tile, a title and a description, as one button.
T.AbstractButton {
    id: root

    required property string title
    required property string description
    required property string iconName
    required property int iconSize
    required property color tileColor

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    padding: 20
    opacity: enabled ? 1 : 0.4
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: description

    Keys.onReturnPressed: event => {
        root.clicked();
        event.accepted = true;
    }
    Keys.onEnterPressed: event => {
        root.clicked();
        event.accepted = true;
    }

    // A disabled button takes no pointer events, so the "not allowed" pointer comes from here.
    HoverHandler {
        enabled: !root.enabled
        cursorShape: Qt.ForbiddenCursor
    }

    contentItem: Column {
        spacing: 0

        Rectangle {
            width: 44
            height: 44
            radius: 12
            color: root.tileColor

            Ui.Icon {
                anchors.centerIn: parent
                name: root.iconName
                size: root.iconSize
                width: root.iconSize
                height: root.iconSize
                color: "white"
            }
        }

        Item {
            width: 1
            height: 12
        }

        Text {
            width: parent.width
            text: root.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Ui.Theme.dcHeader
            font.family: Ui.Theme.fontFamily
            font.pixelSize: Ui.Theme.textBase
            font.weight: Font.DemiBold
        }

        Item {
            width: 1
            height: 4
        }

        Text {
            width: parent.width
            text: root.description
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Ui.Theme.dcMuted
            font.family: Ui.Theme.fontFamily
            font.pixelSize: 13
            lineHeight: Math.round(font.pixelSize * Ui.Theme.leadingSnug)
            lineHeightMode: Text.FixedHeight
        }
    }

    background: Rectangle {
        radius: 12
        color: root.hovered ? Ui.Theme.dcHover : Ui.Theme.dcServer

        Behavior on color {
            Ui.ThemeColorAnimation {}
        }

        Ui.FocusRing {
            visible: root.visualFocus
        }
    }
}
