import QtQuick
import QtQuick.Templates as T
import Zarimok.App
import Zarimok.Ui as Ui

// The sign-in screen: an animated backdrop and, centred over it, the sign-in card.
Item {
    id: root
    objectName: "authScreen"

    required property AuthForm form
    // Nothing moves while the window cannot be seen: no frame is drawn for it.
    readonly property bool animating: exposure.exposed

    WindowExposure {
        id: exposure
        window: root.Window.window
    }

    clip: true

    Item {
        id: scenery
        anchors.fill: parent

        AuthGlows {
            anchors.fill: parent
        }

        AuthOrb {
            x: scenery.width * 0.08
            y: scenery.height * 0.12
            tint: "#7056e3"
            diameter: 280
            phase: 0
            running: root.animating
        }

        AuthOrb {
            x: scenery.width * 0.90 - width
            y: scenery.height * 0.84 - height
            tint: "#23a559"
            diameter: 220
            phase: 3000
            running: root.animating
        }

        AuthOrb {
            x: scenery.width * 0.72 - width
            y: scenery.height * 0.18
            tint: "#00a8fc"
            diameter: 160
            phase: 6000
            running: root.animating
        }

        AuthGridLines {
            anchors.fill: parent
        }

        AuthWave {
            running: root.animating
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: scenery.height * 0.07
        }
    }

    // Centres the card; on a window too short for it the card scrolls instead of being cut.
    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, card.implicitHeight + 32)
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        T.ScrollBar.vertical: Ui.ThinScrollBar {}

        // Keyboard focus moving to a field or button out of sight brings it into view.
        function reveal(item: Item) {
            if (!item || !scroller.interactive || !card.contains(card.mapFromItem(item, 0, 0)))
                return;
            const top = item.mapToItem(scroller.contentItem, 0, 0).y - 16;
            const bottom = top + item.height + 32;
            if (top < scroller.contentY)
                scroller.contentY = top;
            else if (bottom > scroller.contentY + scroller.height)
                scroller.contentY = bottom - scroller.height;
        }

        Connections {
            target: root.Window.window
            function onActiveFocusItemChanged() {
                scroller.reveal(root.Window.activeFocusItem);
            }
        }

        AuthCard {
            id: card
            form: root.form
            scenery: scenery
            width: Math.min(448, scroller.width - 32)
            height: implicitHeight
            x: (scroller.width - width) / 2
            y: (scroller.contentHeight - height) / 2
            sceneryOffset: Qt.point(x - scroller.contentX, y - scroller.contentY)
        }
    }
}
