import QtQuick
import Zarimok.Workspace
import Zarimok.Ui as Ui

// The composer's text field: one line high, its content scrolling inside. Enter sends,
// Shift+Enter breaks the line, Tab and Shift+Tab leave the field as they leave any other
// control (a typed tab would trap keyboard users here; a pasted one stays, as pasted text). The text follows `draft`; every edit is reported through
// `edited`, and the owner decides what a send does with the draft.
Flickable {
    id: root

    required property string draft
    required property string placeholder
    // Offers member names after "@"; none in composers without it.
    property MentionCompleter completer: null

    signal edited(string text)
    signal sendRequested
    // Up arrow in an empty field: the owner may edit the user's last message.
    signal upInEmpty

    readonly property alias input: edit

    implicitHeight: Math.max(24, edit.cursorRectangle.height)
    contentWidth: width
    contentHeight: edit.implicitHeight
    clip: true
    interactive: false
    opacity: enabled ? 1 : 0.5
    boundsBehavior: Flickable.StopAtBounds

    // Keeps the cursor's line in view as the content scrolls.
    function ensureVisible(rectangle) {
        if (contentY >= rectangle.y)
            contentY = rectangle.y;
        else if (contentY + height <= rectangle.y + rectangle.height)
            contentY = rectangle.y + rectangle.height - height;
    }

    TextEdit {
        id: edit

        objectName: "composerInput"
        width: root.width
        text: root.draft
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        selectByMouse: true
        color: Ui.Theme.dcText
        selectionColor: Ui.Theme.dcBrand
        selectedTextColor: "white"
        font.family: Ui.Theme.fontFamily
        font.pixelSize: Ui.Theme.textBase
        activeFocusOnTab: true
        Accessible.role: Accessible.EditableText
        Accessible.name: root.placeholder

        onTextChanged: {
            if (text !== root.draft)
                root.edited(text);
            root.completer?.update(text, cursorPosition);
        }
        onCursorPositionChanged: root.completer?.update(text, cursorPosition)
        onCursorRectangleChanged: root.ensureVisible(cursorRectangle)

        Keys.onReturnPressed: event => root.takeMention(event) || root.handleEnter(event)
        Keys.onEnterPressed: event => root.takeMention(event) || root.handleEnter(event)
        Keys.onTabPressed: event => root.takeMention(event) || root.passFocus(event, true)
        // Up moves in the name list while it is open, else edits the last message.
        Keys.onUpPressed: event => {
            event.accepted = root.moveMention(-1) || edit.length === 0;
            if (event.accepted && !(root.completer !== null && root.completer.active))
                root.upInEmpty();
        }
        Keys.onDownPressed: event => event.accepted = root.moveMention(1)
        Keys.onEscapePressed: event => {
            event.accepted = root.completer !== null && root.completer.active;
            root.completer?.dismiss();
        }
        Keys.onBacktabPressed: event => root.passFocus(event, false)

        Text {
            objectName: "composerPlaceholder"
            anchors.fill: parent
            visible: edit.length === 0 && edit.preeditText === ""
            text: root.placeholder
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Ui.Theme.dcMuted
            font: edit.font
        }
    }

    // Set by a send: the send may make the owner busy, which disables the field and takes
    // its focus; the focus comes back when the field is enabled again.
    property bool refocusWhenEnabled: false

    onEnabledChanged: {
        if (enabled && refocusWhenEnabled) {
            refocusWhenEnabled = false;
            edit.forceActiveFocus();
        }
    }

    // Puts the completer's name (the highlighted one, or `row`) in place of the "@" letters.
    function takeMention(event, row) {
        if (!root.completer || !root.completer.active)
            return false;
        if (event)
            event.accepted = true;
        // Through the owner, so that the text keeps following `draft`.
        root.edited(row === undefined ? root.completer.accept() : root.completer.acceptAt(row));
        edit.cursorPosition = root.completer.acceptedCursor;
        return true;
    }

    function moveMention(step) {
        if (!root.completer || !root.completer.active)
            return false;
        root.completer.moveHighlight(step);
        return true;
    }

    function passFocus(event, forward) {
        event.accepted = true;
        const next = edit.nextItemInFocusChain(forward);
        if (next && next !== edit)
            next.forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason);
    }

    function handleEnter(event) {
        event.accepted = true;
        if (event.modifiers & Qt.ShiftModifier) {
            // A plain line break, not the soft line separator the text control would insert.
            edit.remove(edit.selectionStart, edit.selectionEnd);
            edit.insert(edit.cursorPosition, "\n");
            return;
        }
        root.refocusWhenEnabled = true;
        root.sendRequested();
        if (root.enabled)
            root.refocusWhenEnabled = false;
    }
}
