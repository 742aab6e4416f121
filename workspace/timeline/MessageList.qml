import QtQuick
import Zarimok.Workspace
import QtQuick.Templates as T
import Zarimok.Ui as Ui

// The scrolling timeline of a room or conversation. It follows new messages to the bottom
// while the reader is within 96 px of it, leaves a reader who scrolled further up alone,
// and starts at the bottom whenever `scrollKey` (the room or conversation) changes.
// With a `history`, a reader within one screen of either end asks for the next page there;
// rows put in above the visible ones leave them where they are. `start`, when given, comes
// above the first message once it is held, and scrolls with them.
ListView {
    id: root

    // Identifies what is shown; a change starts again at the bottom.
    required property string scrollKey
    // The messages (a list model with the roles `authorUsername`, `createdAt`, `content`).
    required property var messages
    // Edit and delete for the items; none without it.
    property MessageEditing editing: null
    // The timeline's paging (a RoomHistory); null when the model is all there is.
    property var history: null
    property Component start: null
    // Whether new content pulls the view to the bottom.
    property bool stick: true
    // Set once the view has first followed its messages to the bottom: until then its moves
    // are its own, and no page is asked for.
    property bool placed: false
    // contentY as its last change was handled. The list lays itself out (and may change its
    // content height) inside a scroll, before the scroll's own change is announced.
    property real handledY: 0
    readonly property real distanceFromBottom: bottomDistance()
    // Set from the moment the messages start to change until the view has followed them:
    // the view's own adjustments meanwhile are no scroll by the reader.
    property bool contentChanging: false

    function contentWillChange() {
        if (root.contentChanging)
            return;
        root.contentChanging = true;
        Qt.callLater(root.followIfStuck);
    }

    // Read directly, not through the property: a handler of contentY can run before the
    // property's binding has seen the new value.
    function bottomDistance() {
        return root.contentHeight + root.originY - root.contentY - root.height;
    }

    // Short conversations sit just above the composer. Set by hand, not bound: the view
    // announces its content height again while it applies a new margin.
    function pushContentDown() {
        const margin = Math.max(0, root.height - root.contentHeight);
        if (margin !== root.topMargin)
            root.topMargin = margin;
    }

    // Asks for the page beyond whichever end the reader is within a screen of.
    function pageNearEnds() {
        if (!root.history || root.count === 0 || !root.placed)
            return;
        if (root.contentY - root.originY < root.height) {
            root.history.loadOlder();
        }
        if (root.bottomDistance() < root.height && !root.history.newestHeld)
            root.history.loadNewer();
    }

    // Escape and the new-message pill: the newest messages, followed from now on.
    function jumpToLatest() {
        if (root.history)
            root.history.jumpToLatest();
        root.stick = true;
        root.positionViewAtEnd();
    }

    function followIfStuck() {
        root.contentChanging = false;
        if (root.stick)
            root.positionViewAtEnd();
        root.handledY = root.contentY;
        if (root.count > 0)
            root.placed = true;
    }

    model: messages
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick
    // Off-screen items are kept ready, so scrolling seldom waits for a new delegate. Items
    // are not reused: in a long room a reused item's late change of height kept the list
    // laying itself out again, frame after frame, with nothing changing.
    cacheBuffer: 800

    header: HistoryTop {
        width: root.width
        history: root.history
        start: root.start
    }

    // 24 px of air after the last message.
    footer: Item {
        width: root.width
        height: 24
    }

    // The unread line goes above the message that starts the unread ones.
    delegate: Item {
        id: entry

        required property bool startsUnread
        required property string messageId
        required property string authorId
        required property string authorUsername
        required property string createdAt
        required property string content
        required property string editedAt
        required property bool mentionsMe

        width: root.width
        // Bound, not laid out by a Column: the list reads a delegate's height as it makes it.
        height: message.y + message.height

        // Made only above the one message that starts the unread ones.
        Loader {
            id: line

            width: entry.width
            active: entry.startsUnread

            sourceComponent: UnreadLine {
                objectName: "unreadLine"
            }
        }

        MessageItem {
            id: message

            y: entry.startsUnread ? line.height : 0
            width: entry.width
            messageId: entry.messageId
            authorId: entry.authorId
            authorUsername: entry.authorUsername
            createdAt: entry.createdAt
            content: entry.content
            editedAt: entry.editedAt
            mentionsMe: entry.mentionsMe
            editing: root.editing
        }
    }

    // One message made and drawn out of sight after the view's first frame, so that the
    // first room opened costs what every later one does.
    DelegateWarmUp {
        objectName: "timelineWarmUp"
        parent: root
        x: root.width
        width: root.width
        delegate: root.delegate
        needed: root.count === 0
        sample: ({
                "startsUnread": false,
                // Not "": that is the id being edited while none is.
                "messageId": "warm-up",
                "authorId": "",
                "authorUsername": "Aa",
                "createdAt": new Date().toISOString(),
                "content": "abcçdefgğhıijklmnoöprsştuüvyz ABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZ 0123456789 .,:;!?",
                "editedAt": "",
                "mentionsMe": false
            })
    }

    T.ScrollBar.vertical: Ui.ThinScrollBar {
        objectName: "timelineScrollBar"
    }

    onScrollKeyChanged: {
        root.stick = true;
        root.placed = false;
        root.contentWillChange();
    }
    onContentYChanged: {
        root.handledY = root.contentY;
        if (!root.contentChanging)
            root.stick = root.bottomDistance() < 96;
        // The view's own moves (opening at the bottom, following) are not the reader's.
        if (root.history && !root.contentChanging) {
            root.history.setReaderAtBottom(root.bottomDistance() < 96);
            root.pageNearEnds();
        }
    }
    // Items settle their height after they appear (wrapped text).
    onContentHeightChanged: {
        // Inside the reader's scroll: its change decides whether the view still follows.
        // Read before the margin moves the content itself.
        const scrolling = !root.contentChanging && root.contentY !== root.handledY;
        root.pushContentDown();
        if (root.stick && !root.moving && !scrolling)
            root.contentWillChange();
    }
    onHeightChanged: {
        root.pushContentDown();
        root.contentWillChange();
    }
    Component.onCompleted: {
        root.positionViewAtEnd();
        root.handledY = root.contentY;
    }

    Connections {
        target: root.messages
        ignoreUnknownSignals: true

        function onRowsAboutToBeInserted() {
            root.contentWillChange();
        }
        function onRowsAboutToBeRemoved() {
            root.contentWillChange();
        }
        function onModelAboutToBeReset() {
            root.contentWillChange();
        }
    }
}
