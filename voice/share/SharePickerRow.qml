pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zarimok.Ui

// One screen or window in the share picker. A click or Space chooses it; Enter or a
// double click chooses it and shares at once.
T.AbstractButton {
    id: root

    required property string title
    required property string detail
    required property bool chosen
    property string iconName

    signal choose
    signal chooseAndShare

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    implicitHeight: 44
    leftPadding: 12
    rightPadding: 12
    Accessible.role: Accessible.RadioButton
    Accessible.name: detail === "" ? title : title + ", " + detail
    Accessible.checkable: true
    Accessible.checked: chosen

    onClicked: root.choose()
    onDoubleClicked: root.chooseAndShare()
    Keys.onReturnPressed: root.chooseAndShare()
    Keys.onEnterPressed: root.chooseAndShare()

    contentItem: RowLayout {
        spacing: 12

        Icon {
            visible: root.iconName !== ""
            name: root.iconName
            size: 20
            color: root.chosen ? Theme.dcHeader : Theme.dcMuted
        }

        Text {
            Layout.fillWidth: true
            text: root.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: root.chosen ? Theme.dcHeader : Theme.dcText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textSm
            font.weight: root.chosen ? Font.DemiBold : Font.Normal
        }

        Text {
            visible: root.detail !== ""
            text: root.detail
            textFormat: Text.PlainText
            color: Theme.dcMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textXs
        }
    }

    background: Rectangle {
        radius: 4
        color: root.chosen ? Theme.dcActive : root.hovered ? Theme.dcHover : "transparent"
        border.width: root.chosen ? 1 : 0
        border.color: Theme.dcBrand

        Behavior on color {
            ThemeColorAnimation {}
        }

        FocusRing {
            visible: root.visualFocus
        }
    }
}
