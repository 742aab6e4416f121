import QtQuick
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

    // The picture's own texture, its corners cut (the logo is square, so cropping to fill
    // takes nothing away).
    ShaderEffect {
        anchors.fill: parent
        property variant source: picture
        property vector2d itemSize: Qt.vector2d(width, height)
        property real cornerRadius: 22
        fragmentShader: "qrc:/qt/qml/Zarimok/App/shaders/roundedfill.frag.qsb"
    }
}
