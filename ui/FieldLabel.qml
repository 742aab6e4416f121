import QtQuick

// A label tied to a field: a click on it focuses `field`.
Text {
    id: root

    property Item field: null

    textFormat: Text.PlainText
    color: Theme.dcText
    font.family: Theme.fontFamily
    font.pixelSize: Theme.textSm
    font.weight: Font.Medium
    lineHeight: Theme.leadingNone
    lineHeightMode: Text.ProportionalHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    TapHandler {
        onTapped: {
            if (root.field)
                root.field.forceActiveFocus(Qt.MouseFocusReason);
        }
    }
}
