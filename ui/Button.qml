pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zarimok.Ui

// The program's push button. `variant`: "default", "secondary", "ghost", "outline",
// "danger"; `size`: "default", "sm", "icon". An icon (icon.name) goes before the text.
T.Button {
    id: root

    property string variant: "default"
    property string size: "default"

    readonly property color backgroundColor: {
        switch (root.variant) {
        case "secondary":
            return root.hovered ? Theme.dcHover : Theme.dcInput;
        case "ghost":
        case "outline":
            return root.hovered ? Theme.dcHover : "transparent";
        case "danger":
            return root.hovered ? Theme.dangerHover : Theme.dcRed;
        default:
            return root.hovered ? Theme.brandHover : Theme.dcBrand;
        }
    }
    readonly property color foregroundColor: {
        switch (root.variant) {
        case "secondary":
        case "outline":
            return Theme.dcText;
        case "ghost":
            return root.hovered ? Theme.dcText : Theme.dcMuted;
        default:
            return "white";
        }
    }

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.5

    implicitWidth: size === "icon" ? 36 : implicitContentWidth + leftPadding + rightPadding
    implicitHeight: size === "sm" ? 32 : 36
    leftPadding: size === "icon" ? 0 : size === "sm" ? 12 : 16
    rightPadding: leftPadding
    topPadding: size === "default" ? 8 : 0
    bottomPadding: topPadding
    spacing: 8

    font.family: Theme.fontFamily
    font.pixelSize: size === "sm" ? Theme.textXs : Theme.textSm
    font.weight: Font.Medium
    icon.width: 16
    icon.height: 16

    Accessible.role: Accessible.Button
    Accessible.name: text

    // Like a browser's button, Enter presses it as well as Space.
    Keys.onReturnPressed: event => {
        root.clicked();
        event.accepted = true;
    }
    Keys.onEnterPressed: event => {
        root.clicked();
        event.accepted = true;
    }

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight

        Row {
            id: row

            anchors.centerIn: parent
            spacing: root.spacing

            Icon {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.icon.name !== ""
                name: root.icon.name
                size: root.icon.width
                color: root.foregroundColor

                Behavior on color {
                    ThemeColorAnimation {}
                }
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.text !== "" && root.size !== "icon"
                text: root.text
                textFormat: Text.PlainText
                wrapMode: Text.NoWrap
                font: root.font
                lineHeight: root.size === "sm" ? Theme.lineXs : Theme.lineSm
                lineHeightMode: Text.FixedHeight
                verticalAlignment: Text.AlignVCenter
                color: root.foregroundColor

                Behavior on color {
                    ThemeColorAnimation {}
                }
            }
        }
    }

    background: Rectangle {
        radius: 6
        color: root.backgroundColor
        border.width: root.variant === "outline" ? 1 : 0
        border.color: Theme.dcBorder

        Behavior on color {
            ThemeColorAnimation {}
        }

        // Keyboard focus shows a ring in place of an outline.
        Rectangle {
            anchors.fill: parent
            anchors.margins: -2
            radius: parent.radius + 2
            color: "transparent"
            border.width: 2
            border.color: Theme.dcBrand
            visible: root.visualFocus
        }
    }
}
