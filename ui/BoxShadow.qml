pragma ComponentBehavior: Bound

import QtQuick
import Zarimok.Ui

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

            // Unblurred: a ring around the element when nothing moves it (nothing beneath a
            // translucent element, as with the blurred layers), else the whole box. The ring
            // reaches a pixel under the element, so that its antialiased rim stays over it.
            Rectangle {
                readonly property bool ring: layer.modelData.x === 0 && layer.modelData.y === 0
                                             && layer.spread > 0

                anchors.fill: parent
                visible: layer.blur <= 0
                radius: layer.corner
                color: ring ? "transparent" : layer.tint
                border.width: ring ? layer.spread + 1 : 0
                border.color: layer.tint
            }

            // A blur of B px is a Gaussian of deviation B / 2, computed once on the CPU into a
            // picture that both scene graphs draw; the picture reaches three deviations out.
            // It leaves out the element itself (given from the box's corner).
            BorderImage {
                readonly property var picture: layer.blur > 0
                    ? ShadowPictures.layer(layer.blur, layer.corner, layer.tint,
                                           layer.width, layer.height,
                                           Qt.rect(layer.spread - layer.modelData.x,
                                                   layer.spread - layer.modelData.y,
                                                   root.width, root.height),
                                           root.radius,
                                           GraphicsInfo.api !== GraphicsInfo.Software)
                    : null

                visible: picture !== null
                x: picture ? -picture.margin : 0
                y: picture ? -picture.margin : 0
                width: picture ? layer.width + 2 * picture.margin : 0
                height: picture ? layer.height + 2 * picture.margin : 0
                source: picture ? picture.source : ""
                border.left: picture ? picture.borderX : 0
                border.right: picture ? picture.borderX : 0
                border.top: picture ? picture.borderY : 0
                border.bottom: picture ? picture.borderY : 0
                // Shown at its own size under the software scene graph: copied, not smoothed
                // (smoothing costs many times a copy there wherever the shadow sits off the
                // pixel grid).
                smooth: GraphicsInfo.api !== GraphicsInfo.Software
            }
        }
    }
}
