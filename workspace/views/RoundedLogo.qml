import QtQuick
import QtQuick.Window
import Zarimok.Ui as Ui

// The product logo, scaled to cover a square with rounded corners: cut once, at the
// screen's pixel size, so that every scene graph draws it.
Item {
    id: root

    property real radius: 16

    Image {
        anchors.fill: parent
        source: Ui.RoundedPictures.source("image://asset/assets/logo-RZ0u6W-1.png",
                                          root.radius * Screen.devicePixelRatio)
        sourceSize: Qt.size(Math.ceil(root.width * Screen.devicePixelRatio),
                            Math.ceil(root.height * Screen.devicePixelRatio))
        smooth: GraphicsInfo.api !== GraphicsInfo.Software
    }
}
