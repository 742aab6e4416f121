import QtQuick
import Zarimok.Ui

// A settings heading: bold capitals, widely spaced, muted.
Text {
    property string caption
    property int size: Theme.textXs

    text: TextTools.turkishUpper(caption)
    textFormat: Text.PlainText
    elide: Text.ElideRight
    color: Theme.dcMuted
    font.family: Theme.fontFamily
    font.pixelSize: size
    font.weight: Font.Bold
    font.letterSpacing: Theme.trackingWide * size
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
