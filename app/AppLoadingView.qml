import QtQuick

// Shown while a stored session token is checked with the service.
Rectangle {
    objectName: "appLoadingView"
    color: "#313338" // dc-chat

    Text {
        anchors.centerIn: parent
        text: "Yükleniyor..."
        color: "#949ba4" // dc-muted
        font.pixelSize: 14
    }
}
