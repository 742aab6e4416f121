import QtQuick
import Zarimok.Workspace
import QtQuick.Templates as T
import Zarimok.Ui as Ui

// The scrolling timeline of a room or conversation. It follows new messages to the bottom
// while the reader is within 96 px of it, leaves a reader who scrolled further up alone,
// and starts at the bottom whenever `scrollKey` (the room or conversation) changes.
// `header`, when given, comes above the first message and scrolls with them.
ListView {
    id: root

    // Identifies what is shown; a change starts again at the bottom.
    required property string scrollKey
    // The messages (a list model with the roles `authorUsername`, `createdAt`, `content`).
    required property var messages
    // Whether new content pulls the view to the bottom.
    property bool stick: true
    readonly property real distanceFromBottom: contentHeight + originY - contentY - height

    function followIfStuck() {
        if (root.stick)
            root.positionViewAtEnd();
    }

    model: messages
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick
    // Short conversations sit just above the composer.
    topMargin: Math.max(0, height - contentHeight)
    // Off-screen items are kept ready, so scrolling seldom waits for a new delegate.
    reuseItems: true
    cacheBuffer: 800

    // 24 px of air after the last message.
    footer: Item {
        width: root.width
        height: 24
    }

    delegate: MessageItem {
        width: root.width
    }

    T.ScrollBar.vertical: Ui.ThinScrollBar {}

    onScrollKeyChanged: {
        root.stick = true;
        Qt.callLater(root.followIfStuck);
    }
    onCountChanged: Qt.callLater(root.followIfStuck)
    onHeightChanged: Qt.callLater(root.followIfStuck)
    onContentYChanged: root.stick = root.distanceFromBottom < 96
    Component.onCompleted: root.positionViewAtEnd()

    Connections {
        // A reload with as many messages as before changes no count.
        target: root.messages
        ignoreUnknownSignals: true

        function onModelReset() {
            Qt.callLater(root.followIfStuck);
        }
    }
}
