import QtQuick
import Zarimok.Workspace
import Zarimok.Ui as Ui

// The rounded box around a composer field, with the decorative plus icon when `showPlus`.
Rectangle {
    id: root

    property bool showPlus: false
    required property string draft
    required property string placeholder

    signal edited(string text)
    signal sendRequested
    signal upInEmpty

    readonly property alias field: field
    property alias completer: field.completer

    implicitHeight: Math.max(field.implicitHeight, plus.visible ? plus.height : 0) + 20
    radius: 8
    color: Ui.Theme.dcInput

    Ui.Icon {
        id: plus

        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        visible: root.showPlus
        name: "plus"
        size: 24
        width: 24
        height: 24
        color: Ui.Theme.dcMuted
    }

    ComposerField {
        id: field

        anchors.left: plus.visible ? plus.right : parent.left
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        height: implicitHeight
        draft: root.draft
        placeholder: root.placeholder
        onEdited: text => root.edited(text)
        onSendRequested: root.sendRequested()
        onUpInEmpty: root.upInEmpty()
    }

    MentionPopup {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.top
        anchors.bottomMargin: 8
        completer: field.completer
        onPicked: row => {
            field.takeMention(null, row);
            field.input.forceActiveFocus();
        }
    }
}
