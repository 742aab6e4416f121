pragma ComponentBehavior: Bound

import QtQuick

// A layered box shadow (one of the Theme.shadow* lists) around a rectangle.
// Give it the element's geometry and corner radius and put it below the element,
// as a sibling: a clipping parent would cut the shadow off.
Item {
    id: root

    property var layers: []
    property real radius: 0

    Repeater {
        // The first layer is on top, so it is created last.
        model: root.layers ? root.layers.slice().reverse() : []

        delegate: Item {
            id: layer

            required property var modelData
            readonly property real blur: modelData.blur
            readonly property real spread: modelData.spread
            readonly property color tint: modelData.color
            // The shadow's box: the element moved by the offset and grown by the spread.
            readonly property real boxWidth: Math.max(0, root.width + 2 * spread)
            readonly property real boxHeight: Math.max(0, root.height + 2 * spread)
            readonly property real corner: Math.max(0, Math.min(root.radius + spread,
                                                                boxWidth / 2, boxHeight / 2))

            x: modelData.x - spread
            y: modelData.y - spread
            width: boxWidth
            height: boxHeight

            Rectangle {
                anchors.fill: parent
                visible: layer.blur <= 0
                radius: layer.corner
                color: layer.tint
            }

            // A blur of B px is a Gaussian of deviation B / 2; it reaches three deviations out.
            // Drawn once into a texture: a frame that only moves things around the shadow
            // (an animated backdrop) then costs a copy, not the blur's arithmetic again.
            ShaderEffect {
                layer.enabled: true
                readonly property real sigma: Math.max(0.01, layer.blur / 2)
                property real margin: 3 * sigma
                property vector4d tint: Qt.vector4d(layer.tint.r * layer.tint.a,
                                                    layer.tint.g * layer.tint.a,
                                                    layer.tint.b * layer.tint.a, layer.tint.a)
                property vector2d itemSize: Qt.vector2d(width, height)
                property real corner: layer.corner

                x: -margin
                y: -margin
                width: layer.width + 2 * margin
                height: layer.height + 2 * margin
                visible: layer.blur > 0
                fragmentShader: "qrc:/qt/qml/Zarimok/Ui/shaders/boxshadow.frag.qsb"
            }
        }
    }
}
