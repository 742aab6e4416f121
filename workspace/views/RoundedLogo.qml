import QtQuick
import Zarimok.Workspace
import Qt5Compat.GraphicalEffects

// The product logo, scaled to cover a square with rounded corners.
Item {
    id: root

    property real radius: 16

    Image {
        id: picture

        anchors.fill: parent
        source: "image://asset/assets/logo-RZ0u6W-1.png"
        sourceSize: Qt.size(root.width * 2, root.height * 2)
        fillMode: Image.PreserveAspectCrop
        smooth: true
        mipmap: true
        visible: false
    }

    Rectangle {
        id: corners

        anchors.fill: parent
        radius: root.radius
        visible: false
    }

    OpacityMask {
        anchors.fill: parent
        source: picture
        maskSource: corners
    }
}
