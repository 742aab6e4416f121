import QtQuick
import Zarimok.Ui

// A settings heading: bold capitals, widely spaced, muted. The size is the user's.
Text {
    property string caption

    text: TextTools.turkishUpper(caption)
    textFormat: Text.PlainText
    elide: Text.ElideRight
    color: Theme.dcMuted
    font.family: Theme.fontFamily
    font.pixelSize: Theme.textXs
    font.weight: Font.Bold
    font.letterSpacing: Theme.trackingWide * font.pixelSize
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
