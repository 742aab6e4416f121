import QtQuick
import Zarimok.Workspace
import Zarimok.Ui as Ui
import Zarimok.Voice as Voice

// One person in a voice room's roster: avatar in a green frame (the speaking ring while
// speaking), the name, and the muted and deafened badges.
Item {
    id: root

    required property string username
    property bool effectiveMicOn: true
    property bool effectiveDeafened: false
    property bool speaking: false

    implicitHeight: 24 + 8
    implicitWidth: 160

    Accessible.role: Accessible.ListItem
    Accessible.name: username

    Ui.SpeakingRing {
        target: avatarFrame
        active: root.speaking
        radius: avatarFrame.radius
    }

    Rectangle {
        id: avatarFrame

        objectName: "rosterAvatarFrame"
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: 24
        height: 24
        radius: 12
        color: "transparent"

        Ui.Avatar {
            anchors.fill: parent
            name: root.username
            size: 24
            status: "none"
        }

        // Always green-framed; the ring's own border covers it while speaking.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "transparent"
            border.width: 2
            border.color: Ui.Theme.dcGreen
        }
    }

    Text {
        anchors.left: avatarFrame.right
        anchors.leftMargin: 8
        anchors.right: badges.left
        anchors.rightMargin: badges.visible ? 8 : 0
        anchors.verticalCenter: parent.verticalCenter
        text: root.username
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: Ui.Theme.dcText
        font.family: Ui.Theme.fontFamily
        font.pixelSize: 13
    }

    Voice.MicDeafBadges {
        id: badges

        objectName: "rosterBadges"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        micOn: root.effectiveMicOn
        deafened: root.effectiveDeafened
    }
}
