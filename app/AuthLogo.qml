import QtQuick
import QtQuick.Window
import Zarimok.Ui as Ui

// The program's logo in a rounded square with a soft shadow.
Item {
    id: root

    readonly property real cornerRadius: 22

    implicitWidth: 88
    implicitHeight: 88
    Accessible.role: Accessible.Graphic
    Accessible.name: "Zarimok"

    Ui.BoxShadow {
        anchors.fill: parent
        layers: Ui.Theme.shadowLargeSoft
        radius: root.cornerRadius
    }

    // The picture cropped to fill the square (the logo is square, so nothing is lost) and its
    // corners cut, once, at the screen's pixel size.
    Image {
        objectName: "logoPicture"
        anchors.fill: parent
        source: Ui.RoundedPictures.source("image://asset/assets/logo-RZ0u6W-1.png",
                                          root.cornerRadius * Screen.devicePixelRatio)
        sourceSize: Qt.size(Math.ceil(root.width * Screen.devicePixelRatio),
                            Math.ceil(root.height * Screen.devicePixelRatio))
        // Cut at the screen's pixel size: shown as it is, copied rather than smoothed under
        // the software scene graph.
        smooth: GraphicsInfo.api !== GraphicsInfo.Software
    }
}
