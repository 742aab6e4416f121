import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zarimok.Ui
import Zarimok.Voice

// A menu over one control-bar button (its parent), centred on it with its lower edge 8 px
// above the button. A press anywhere outside the button and the menu closes it and then
// acts as usual; Escape closes it too. It takes the keyboard focus while open (Escape
// reaches it only so) and hands it back to its button.
T.Popup {
    id: root

    property string heading
    default property alias entries: column.data

    x: parent ? (parent.width - width) / 2 : 0
    y: -height - 8
    padding: 8
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    closePolicy: T.Popup.CloseOnEscape
    focus: true

    // Counted while shown, also when destroyed open.
    property bool counted: false

    onVisibleChanged: {
        if (visible !== counted) {
            OpenMenus.count += visible ? 1 : -1;
            counted = visible;
        }
    }
    Component.onDestruction: {
        if (counted)
            OpenMenus.count -= 1;
    }
    onClosed: {
        // Unless a press outside gave the focus to another control, it goes back where it was.
        const window = parent ? parent.Window.window : null;
        if (window && (!window.activeFocusItem || window.activeFocusItem === window.contentItem))
            parent.forceActiveFocus();
    }

    PressOutsideWatcher {
        active: root.visible
        items: [root.parent, root.background]
        onPressedOutside: root.close()
    }

    background: Item {
        BoxShadow {
            anchors.fill: parent
            radius: 8
            layers: Theme.shadowPanel
        }

        Rectangle {
            anchors.fill: parent
            radius: 8
            color: Theme.dcChannel
        }
    }

    contentItem: ColumnLayout {
        id: column

        spacing: 0

        Text {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.bottomMargin: 6
            text: TextTools.turkishUpper(root.heading)
            textFormat: Text.PlainText
            color: Theme.dcMuted
            font.family: Theme.fontFamily
            font.pixelSize: 11
            font.weight: Font.Bold
            font.letterSpacing: 11 * Theme.trackingWide
        }
    }
}
