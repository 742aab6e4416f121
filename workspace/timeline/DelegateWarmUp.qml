import QtQuick
import Zarimok.Workspace

// Once its window has shown its first frame, makes one instance of `delegate` (in steps, as
// the window has time), lets a frame draw it out of sight and drops it. The first real
// instances then pay only what every later one pays: the types are compiled and were made
// once, the fonts are loaded and their glyphs are drawn.
Item {
    id: root

    required property Component delegate
    // The instance's initial properties.
    property var sample: ({})
    // False when real instances came first: they did the warming.
    property bool needed: true
    // Set once the instance has been drawn and dropped, or was not needed.
    property bool warmedUp: false

    property var incubator: null
    property Item instance: null
    // The last frame started before the instance was made: any later one draws it.
    property int madeAfterFrame: 0

    function made() {
        root.madeAfterFrame = swaps.startedFrame();
        root.instance = root.incubator.object;
    }

    function step(frame) {
        if (root.instance !== null) {
            if (frame <= root.madeAfterFrame)
                return;
            root.instance.destroy();
            root.instance = null;
            root.warmedUp = true;
        } else if (!root.needed) {
            root.warmedUp = true;
        } else if (root.incubator === null) {
            // Disabled: out of reach of the keyboard and the pointer while it lives.
            const properties = Object.assign({
                    "enabled": false
                }, root.sample);
            root.incubator = root.delegate.incubateObject(root, properties, Qt.Asynchronous);
            if (root.incubator.status === Component.Ready)
                root.made();
            else
                root.incubator.onStatusChanged = status => {
                    if (status === Component.Ready)
                        root.made();
                    else if (status !== Component.Loading)
                        root.warmedUp = true;
                };
        }
    }

    FrameSwaps {
        id: swaps

        window: root.Window.window
        enabled: !root.warmedUp
        onSwapped: frame => root.step(frame)
    }
}
