import QtQuick
import Qt5Compat.GraphicalEffects
import Zarimok.Ui as Ui

// The program's logo in a rounded square with a soft shadow.
Item {
    id: root

    implicitWidth: 88
    implicitHeight: 88
    Accessible.role: Accessible.Graphic
    Accessible.name: "Zarimok"

    Ui.BoxShadow {
        anchors.fill: parent
        layers: Ui.Theme.shadowLargeSoft
        radius: 22
    }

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
        id: roundedCorners
        anchors.fill: parent
        radius: 22
        visible: false
    }

    OpacityMask {
        anchors.fill: parent
        source: picture
        maskSource: roundedCorners
    }
}
