import QtQuick
import Zarimok.Workspace
import Zarimok.Ui as Ui

// One message in the timeline: avatar, author, time stamp and the content as typed, with
// "(düzenlendi)" after an edited one. The content is selectable text; only its http and https
// links are live, everything else shows its characters. Under the pointer (or with the
// keyboard focus inside) the author gets "Düzenle" and "Sil", a community's managers "Sil".
// While the message is edited its text gives way to an edit field: Enter saves, Escape
// cancels.
Item {
    id: root

    required property string messageId
    required property string authorId
    required property string authorUsername
    required property string createdAt
    required property string content
    required property string editedAt
    // Edit and delete; the item offers neither without it.
    property MessageEditing editing: null
    // Someone else's message that names the user: drawn highlighted.
    required property bool mentionsMe

    readonly property string shownText: TimelineText.shownContent(root.content)
    readonly property bool linked: TimelineText.hasLinks(root.shownText)
    readonly property bool editingThis: root.editing !== null && root.editing.editingId === root.messageId
    readonly property bool actionsFocused: actions.item !== null && actions.item.focusInside
    readonly property bool focusInside: contentText.activeFocus || root.actionsFocused
    readonly property bool actionsShown: (itemHover.hovered || root.focusInside) && !root.editingThis

    implicitHeight: 16 + row.height
    implicitWidth: 400

    Rectangle {
        objectName: "messageBackground"
        y: 16
        width: root.width
        height: row.height
        color: root.mentionsMe ? Ui.Theme.dcMention
                               : itemHover.hovered || root.editingThis ? Ui.Theme.dcMsg : "transparent"

        Rectangle {
            objectName: "mentionBar"
            visible: root.mentionsMe
            width: 2
            height: parent.height
            color: Ui.Theme.dcMentionBar
        }
    }

    HoverHandler {
        id: itemHover
    }

    Item {
        id: row

        y: 16
        x: 16
        width: root.width - 32
        height: Math.max(avatar.height, textColumn.implicitHeight) + 4

        Ui.Avatar {
            id: avatar

            y: 2
            name: root.authorUsername
            size: 40
            status: "none"
        }

        Column {
            id: textColumn

            x: avatar.width + 16
            y: 2
            width: row.width - x

            // A long name gives way to the time, which always shows whole.
            Row {
                spacing: 8

                Text {
                    id: author

                    objectName: "messageAuthor"
                    width: Math.min(implicitWidth, Math.max(0, textColumn.width - 8 - time.implicitWidth))
                    text: root.authorUsername
                    elide: Text.ElideRight
                    textFormat: Text.PlainText
                    color: Ui.Theme.dcHeader
                    font.family: Ui.Theme.fontFamily
                    font.pixelSize: Ui.Theme.textBase
                    font.weight: Font.Medium
                }

                Text {
                    id: time

                    objectName: "messageTime"
                    anchors.baseline: author.baseline
                    text: TimelineText.formatMessageTime(root.createdAt)
                    textFormat: Text.PlainText
                    color: Ui.Theme.dcMuted
                    font.family: Ui.Theme.fontFamily
                    font.pixelSize: Ui.Theme.textXs
                }
            }

            TextEdit {
                id: contentText

                objectName: "messageContent"
                visible: !root.editingThis
                width: parent.width
                text: root.linked ? TimelineText.linkedContent(root.shownText, Ui.Theme.dcLink) : root.shownText
                textFormat: root.linked ? TextEdit.RichText : TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                readOnly: true
                selectByMouse: true
                persistentSelection: false
                activeFocusOnPress: true
                activeFocusOnTab: true
                color: Ui.Theme.dcText
                selectionColor: Ui.Theme.dcBrand
                selectedTextColor: "white"
                font.family: Ui.Theme.fontFamily
                font.pixelSize: Ui.Theme.textBase
                Accessible.role: Accessible.StaticText
                Accessible.name: root.authorUsername + ": " + root.shownText
                onLinkActivated: link => TimelineText.openLink(link)

                HoverHandler {
                    cursorShape: contentText.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.IBeamCursor
                }
            }

            // Made only for an edited message, like the parts below: most messages never are.
            Loader {
                active: root.editedAt !== "" && !root.editingThis
                // An emptied loader keeps its last size: out of the column with it.
                visible: active

                sourceComponent: Text {
                    objectName: "messageEdited"
                    text: "(düzenlendi)"
                    textFormat: Text.PlainText
                    color: Ui.Theme.dcMuted
                    font.family: Ui.Theme.fontFamily
                    font.pixelSize: Ui.Theme.textXs
                }
            }

            Loader {
                id: editBox

                width: parent.width
                visible: root.editingThis
            }
        }
    }

    onEditingThisChanged: {
        if (root.editingThis)
            editBox.setSource("MessageEditBox.qml", {
                "editing": root.editing
            });
        else
            editBox.source = "";
    }

    // The buttons exist only while they show (under the pointer or the keyboard focus, and
    // for as long as one of them holds the focus).
    Loader {
        id: actions

        anchors.right: parent.right
        anchors.rightMargin: 16
        y: 4

        // Decided once the event is handled: as the focus moves from the text to a button,
        // for a moment neither has it, and the buttons must not go with it.
        Binding on active {
            value: root.editing !== null && (root.actionsShown || root.actionsFocused)
            delayed: true
        }

        sourceComponent: MessageActions {
            editing: root.editing
            messageId: root.messageId
            authorId: root.authorId
            shown: root.actionsShown
        }
    }
}
