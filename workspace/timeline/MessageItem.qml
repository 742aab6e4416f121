pragma ComponentBehavior: Bound

import QtQuick
import Zarimok.Workspace
import Zarimok.Ui as Ui

// One message in the timeline: avatar, author, time stamp and the content as typed.
// The content is plain, selectable text: markup shows its characters.
Item {
    id: root

    required property string authorUsername
    required property string createdAt
    required property string content
    // Someone else's message that names the user: drawn highlighted.
    required property bool mentionsMe

    implicitHeight: 16 + row.height
    implicitWidth: 400

    Rectangle {
        objectName: "messageBackground"
        y: 16
        width: root.width
        height: row.height
        color: root.mentionsMe ? Ui.Theme.dcMention
                               : itemHover.hovered ? Ui.Theme.dcMsg : "transparent"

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
                objectName: "messageContent"
                width: parent.width
                text: root.content
                textFormat: TextEdit.PlainText
                wrapMode: TextEdit.Wrap
                readOnly: true
                selectByMouse: true
                persistentSelection: false
                activeFocusOnPress: true
                color: Ui.Theme.dcText
                selectionColor: Ui.Theme.dcBrand
                selectedTextColor: "white"
                font.family: Ui.Theme.fontFamily
                font.pixelSize: Ui.Theme.textBase
                Accessible.role: Accessible.StaticText
                Accessible.name: root.authorUsername + ": " + text
            }
        }
    }
}
