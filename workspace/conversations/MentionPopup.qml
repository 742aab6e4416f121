pragma ComponentBehavior: Bound

import QtQuick
import Zarimok.Workspace
import Zarimok.Ui as Ui

// The members offered while an "@" name is being written, above the composer; the
// highlighted one is what Tab or Enter takes, and a click takes any.
Rectangle {
    id: root

    required property MentionCompleter completer

    signal picked(int row)

    visible: root.completer !== null && root.completer.active
    implicitHeight: names.contentHeight + 16
    radius: 8
    color: Ui.Theme.dcChannel
    border.width: 1
    border.color: Ui.Theme.dcBorder

    ListView {
        id: names

        objectName: "mentionCandidates"
        anchors.fill: parent
        anchors.margins: 8
        interactive: false
        model: root.completer
        Accessible.role: Accessible.List
        Accessible.name: "Üyeler"

        delegate: Rectangle {
            id: candidate

            required property int index
            required property string username
            required property bool highlighted

            objectName: "mentionCandidate"
            width: names.width
            height: 32
            radius: 4
            color: candidate.highlighted ? Ui.Theme.dcActive
                                         : pointer.hovered ? Ui.Theme.dcHover : "transparent"
            Accessible.role: Accessible.ListItem
            Accessible.name: candidate.username
            Accessible.selected: candidate.highlighted

            HoverHandler {
                id: pointer
            }

            TapHandler {
                onTapped: root.picked(candidate.index)
            }

            Ui.Avatar {
                id: avatar

                x: 8
                anchors.verticalCenter: parent.verticalCenter
                name: candidate.username
                size: 20
                status: "none"
            }

            Text {
                anchors.left: avatar.right
                anchors.leftMargin: 8
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: candidate.username
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: candidate.highlighted ? Ui.Theme.dcHeader : Ui.Theme.dcText
                font.family: Ui.Theme.fontFamily
                font.pixelSize: Ui.Theme.textSm
            }
        }
    }
}
