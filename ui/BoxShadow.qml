pragma ComponentBehavior: Bound

import QtQuick
import Qt5Compat.GraphicalEffects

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
            // A blurred edge fades across the edge itself, so the solid part starts half a blur inside.
            readonly property real inset: blur / 2 - spread

            x: modelData.x + inset
            y: modelData.y + inset
            width: Math.max(0, root.width - 2 * inset)
            height: Math.max(0, root.height - 2 * inset)

            Rectangle {
                anchors.fill: parent
                visible: layer.blur <= 0
                radius: Math.max(0, root.radius + layer.spread)
                color: layer.modelData.color
            }

            RectangularGlow {
                anchors.fill: parent
                visible: layer.blur > 0
                glowRadius: Math.max(0.01, layer.blur)
                spread: 0
                color: layer.modelData.color
                cornerRadius: Math.max(0, root.radius - layer.inset) + layer.blur
            }
        }
    }
}
