import QtQuick
import Zarimok.Ui as Ui

// Shown while a stored session token is checked with the service.
Rectangle {
    id: root
    objectName: "appLoadingView"

    // The service did not answer yet; the check is being repeated.
    property bool serviceUnreachable: false

    color: Ui.Theme.dcChat

    Text {
        id: loadingLine
        anchors.centerIn: parent
        text: "Yükleniyor..."
        textFormat: Text.PlainText
        color: Ui.Theme.dcMuted
        font.family: Ui.Theme.fontFamily
        font.pixelSize: Ui.Theme.textSm
    }

    Text {
        objectName: "serviceUnreachableLine"
        anchors.top: loadingLine.bottom
        anchors.topMargin: 8
        anchors.horizontalCenter: parent.horizontalCenter
        visible: root.serviceUnreachable
        text: "Sunucuya ulaşılamıyor, yeniden deneniyor..."
        textFormat: Text.PlainText
        color: Ui.Theme.dcMuted
        font.family: Ui.Theme.fontFamily
        font.pixelSize: Ui.Theme.textSm
    }
}
