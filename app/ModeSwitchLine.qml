import QtQuick
import QtQuick.Templates as T
import Zarimok.Ui as Ui

// "Bir hesabın mı yok? Kayıt ol": the prompt and the link-style button that flips the mode.
Row {
    id: root

    required property bool registering
    signal switchRequested

    Text {
        id: prompt
        text: (root.registering ? "Zaten bir hesabın var mı?" : "Bir hesabın mı yok?") + " "
        textFormat: Text.PlainText
        color: Ui.Theme.dcMuted
        font.family: Ui.Theme.fontFamily
        font.pixelSize: Ui.Theme.textSm
        lineHeight: Ui.Theme.lineSm
        lineHeightMode: Text.FixedHeight
    }

    T.AbstractButton {
        id: link
        objectName: "modeSwitch"
        implicitWidth: linkText.implicitWidth
        implicitHeight: linkText.implicitHeight
        hoverEnabled: true
        focusPolicy: Qt.StrongFocus
        text: root.registering ? "Giriş yap" : "Kayıt ol"
        Accessible.role: Accessible.Link
        Accessible.name: text
        onClicked: root.switchRequested()
        Keys.onReturnPressed: root.switchRequested()
        Keys.onEnterPressed: root.switchRequested()

        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }

        contentItem: Text {
            id: linkText
            text: link.text
            textFormat: Text.PlainText
            color: Ui.Theme.dcLink
            font.family: Ui.Theme.fontFamily
            font.pixelSize: Ui.Theme.textSm
            font.weight: Font.Medium
            font.underline: link.hovered || link.visualFocus
            lineHeight: Ui.Theme.lineSm
            lineHeightMode: Text.FixedHeight
        }
    }
}
