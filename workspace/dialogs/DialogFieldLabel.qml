import QtQuick
import Zarimok.Ui

// A dialog field's caption: 12 px bold capitals in the muted colour; a click focuses `field`.
FieldLabel {
    property string caption

    text: TextTools.turkishUpper(caption)
    color: Theme.dcMuted
    font.pixelSize: Theme.textXs
    font.weight: Font.Bold
    bottomPadding: 6
}
