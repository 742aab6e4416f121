pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Zarimok.Ui
import Zarimok.Voice

// The stage's buttons: microphone, deafen, share (with its quality menu), meme (with the
// clip menu) and leave.
Item {
    id: root

    required property VoiceSession voice

    readonly property alias shareMenuOpen: shareMenu.visible
    readonly property alias memeMenuOpen: memeMenu.visible

    signal leaveRequested()
    signal memeRequested(string clipId)

    implicitHeight: panel.implicitHeight + 24

    Connections {
        target: root.voice

        // The quality menu belongs to a share not yet started.
        function onScreenOnChanged() {
            if (root.voice.screenOn)
                shareMenu.close();
        }
    }

    BoxShadow {
        anchors.fill: panel
        radius: 8
        layers: Theme.shadowPanel
    }

    Rectangle {
        id: panel

        x: 16
        width: parent.width - 32
        implicitHeight: buttons.implicitHeight + 32
        radius: 8
        color: Theme.dcServer

        RowLayout {
            id: buttons

            anchors.centerIn: parent
            spacing: 16

            StageButton {
                objectName: "micButton"
                iconName: root.voice.micOn ? "mic" : "mic-off"
                danger: !root.voice.micOn
                title: root.voice.micOn ? "Mikrofonu kapat" : "Mikrofonu aç"
                shortcut: "Ctrl+Shift+M"
                onClicked: root.voice.toggleMic()
            }

            StageButton {
                objectName: "deafenButton"
                iconName: root.voice.deafened ? "volume-x" : "headphones"
                danger: root.voice.deafened
                title: root.voice.deafened ? "Kulaklığı aç" : "Kulaklığı kapat"
                shortcut: "Ctrl+Shift+D"
                onClicked: root.voice.toggleDeafen()
            }

            StageButton {
                id: shareButton

                objectName: "shareButton"
                iconName: "monitor-up"
                active: root.voice.screenOn
                sharing: root.voice.screenOn
                title: root.voice.screenOn ? "Paylaşımı durdur" : "Ekran paylaş"
                onClicked: {
                    if (root.voice.screenOn) {
                        shareMenu.close();
                        root.voice.toggleScreen();
                    } else if (shareMenu.visible) {
                        shareMenu.close();
                    } else {
                        shareMenu.open();
                    }
                }

                StageMenu {
                    id: shareMenu

                    objectName: "shareMenu"
                    width: 256
                    heading: "Yayın kalitesi"

                    StageMenuEntry {
                        objectName: "shareHighQuality"
                        title: "Yüksek kalite"
                        detail: "1080p · 60 fps"
                        onClicked: {
                            shareMenu.close();
                            root.voice.toggleScreen("high");
                        }
                    }

                    StageMenuEntry {
                        objectName: "shareStandardQuality"
                        title: "Standart"
                        detail: "720p · 30 fps"
                        onClicked: {
                            shareMenu.close();
                            root.voice.toggleScreen("standard");
                        }
                    }

                    Text {
                        Layout.fillWidth: true
                        Layout.leftMargin: 8
                        Layout.rightMargin: 8
                        Layout.topMargin: 8
                        text: "YouTube sesi için Chrome sekmesini seç ve sekme sesini paylaş."
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        lineHeightMode: Text.FixedHeight
                        lineHeight: Math.round(11 * Theme.leadingSnug)
                        color: Theme.dcMuted
                        font.family: Theme.fontFamily
                        font.pixelSize: 11
                    }
                }
            }

            StageButton {
                objectName: "memeButton"
                iconName: "party-popper"
                active: memeMenu.visible
                title: "Ses efekti"
                onClicked: {
                    shareMenu.close();
                    if (memeMenu.visible)
                        memeMenu.close();
                    else
                        memeMenu.open();
                }

                StageMenu {
                    id: memeMenu

                    objectName: "memeMenu"
                    width: 208
                    heading: "Meme"

                    Repeater {
                        model: AudioCues.memeClips

                        delegate: StageMenuEntry {
                            required property var modelData

                            objectName: "meme-" + modelData.id
                            title: modelData.name
                            onClicked: {
                                memeMenu.close();
                                root.memeRequested(modelData.id);
                            }
                        }
                    }
                }
            }

            StageButton {
                objectName: "leaveButton"
                iconName: "phone-off"
                danger: true
                opacity: hovered ? 0.9 : 1
                title: "Ayrıl"
                shortcut: "Ctrl+Shift+E"
                onClicked: root.leaveRequested()
            }
        }
    }
}
