import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zarimok.Ui

// The settings window inside the main window: "Ses & Donanım" and "Hesabım". Opens on
// "Ses & Donanım" every time. A click on the dark layer, the close button or Escape asks
// to close. It talks to nothing but its inputs, the stored voice preferences,
// the cues and the microphone.
Item {
    id: root

    // The signed-in user: "username" and "email".
    required property var user
    // The selected community's name; empty when there is none.
    required property string channelName
    required property bool canDeleteChannel
    // Whether the voice keys are heard while another window has the keyboard.
    property bool globalKeys: true

    signal close
    signal deleteChannel
    signal logout
    // "audioinput" or "audiooutput", and the device id (empty: the system default).
    signal deviceChange(string kind, string deviceId)
    signal voicePrefsChange

    // "voice" or "account".
    property string tab: "voice"

    onVisibleChanged: {
        if (visible)
            tab = "voice";
    }

    DialogLayer {
        id: layer

        anchors.fill: parent
        backdropName: "settingsBackdrop"
        panelName: "settingsPanel"
        panelWidth: Math.min(860, roomWidth)
        panelHeight: Math.min(640, 0.9 * (roomHeight + 32), roomHeight)
        onClose: root.close()

        RowLayout {
            anchors.fill: parent
            spacing: 0

            Rectangle {
                Layout.preferredWidth: 200
                Layout.minimumWidth: 200
                Layout.fillHeight: true
                // Rounded with the panel on the left, square towards the content.
                radius: layer.panelRadius
                color: Theme.dcServer

                Rectangle {
                    anchors.right: parent.right
                    width: parent.radius
                    height: parent.height
                    color: parent.color
                }

                Column {
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 2

                    SettingsHeading {
                        objectName: "settingsHeading"
                        x: 8
                        width: parent.width - 16
                        bottomPadding: 8 - parent.spacing
                        caption: "Ayarlar"
                        size: 11
                    }

                    SettingsNavItem {
                        objectName: "voiceTab"
                        width: parent.width
                        text: "Ses & Donanım"
                        active: root.tab === "voice"
                        onClicked: root.tab = "voice"
                    }

                    SettingsNavItem {
                        objectName: "accountTab"
                        width: parent.width
                        text: "Hesabım"
                        active: root.tab === "account"
                        onClicked: root.tab = "account"
                    }
                }
            }

            Flickable {
                id: scroller

                objectName: "settingsScroll"
                Layout.fillWidth: true
                Layout.fillHeight: true
                contentWidth: width
                contentHeight: content.implicitHeight + 48
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                T.ScrollBar.vertical: ThinScrollBar {}

                ColumnLayout {
                    id: content

                    x: 24
                    y: 24
                    width: scroller.width - 48
                    spacing: 20

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 16

                        Text {
                            objectName: "settingsTitle"
                            Layout.fillWidth: true
                            Layout.alignment: Qt.AlignTop
                            text: root.tab === "voice" ? "Ses & Donanım" : "Hesabım"
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: Theme.dcHeader
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.textLg
                            font.weight: Font.DemiBold
                            font.letterSpacing: Theme.trackingTight * Theme.textLg
                            lineHeight: Theme.lineLg
                            lineHeightMode: Text.FixedHeight
                            Accessible.role: Accessible.Heading
                            Accessible.name: text
                        }

                        SettingsCloseButton {
                            Layout.alignment: Qt.AlignTop
                            onClicked: root.close()
                        }
                    }

                    Loader {
                        objectName: "voicePanelLoader"
                        Layout.fillWidth: true
                        // Made afresh each time the tab is shown; gone, it frees the microphone.
                        active: root.visible && root.tab === "voice"
                        visible: active

                        sourceComponent: VoiceHardwarePanel {
                            globalKeys: root.globalKeys
                            onDeviceChange: (kind, deviceId) => root.deviceChange(kind, deviceId)
                            onVoicePrefsChange: root.voicePrefsChange()
                        }
                    }

                    AccountPanel {
                        Layout.fillWidth: true
                        visible: root.tab === "account"
                        user: root.user
                        channelName: root.channelName
                        canDeleteChannel: root.canDeleteChannel
                        onDeleteChannel: root.deleteChannel()
                        onLogout: root.logout()
                    }
                }
            }
        }
    }
}
