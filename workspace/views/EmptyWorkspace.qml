import QtQuick
import Zarimok.Workspace
import QtQuick.Layouts
import Zarimok.Ui as Ui

// The welcome view for a user without communities: create one or join by invite code.
Item {
    id: root

    required property bool canCreate
    // The window's width decides between one and two columns of cards.
    property real windowWidth: width

    signal createClicked
    signal joinClicked

    readonly property bool sideBySide: windowWidth >= Ui.Theme.breakpointCards

    Flickable {
        anchors.fill: parent
        contentHeight: Math.max(height, content.implicitHeight + 48)
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        ColumnLayout {
            id: content

            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 560)
            spacing: 0

            Item {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 80
                Layout.preferredHeight: 80
                Layout.bottomMargin: 24

                Ui.BoxShadow {
                    anchors.fill: parent
                    layers: Ui.Theme.shadowLargeSoft
                    radius: 22
                }

                RoundedLogo {
                    anchors.fill: parent
                    radius: 22
                }
            }

            Text {
                Layout.fillWidth: true
                Layout.bottomMargin: 8
                text: "Zarimok'a hoş geldin"
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Ui.Theme.dcHeader
                font.family: Ui.Theme.fontFamily
                font.pixelSize: 28
                font.weight: Font.Bold
                font.letterSpacing: Ui.Theme.trackingTight * 28
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            Text {
                Layout.alignment: Qt.AlignHCenter
                Layout.maximumWidth: 448
                Layout.fillWidth: true
                Layout.bottomMargin: 32
                text: "Henüz bir kanalın yok. Yeni bir kanal oluştur veya arkadaşının davet koduyla katıl."
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Ui.Theme.dcMuted
                font.family: Ui.Theme.fontFamily
                font.pixelSize: 15
                lineHeight: Math.round(font.pixelSize * Ui.Theme.leadingRelaxed)
                lineHeightMode: Text.FixedHeight
            }

            GridLayout {
                Layout.fillWidth: true
                columns: root.sideBySide ? 2 : 1
                columnSpacing: 12
                rowSpacing: 12

                WelcomeCard {
                    objectName: "createCard"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    enabled: root.canCreate
                    title: "Kanal oluştur"
                    description: "Kendi üst kanalını aç, odalar ekle, arkadaşlarını davet et."
                    iconName: "plus"
                    iconSize: 24
                    tileColor: Ui.Theme.dcBrand
                    onClicked: root.createClicked()
                }

                WelcomeCard {
                    objectName: "joinCard"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    title: "Kanala katıl"
                    description: "Davet kodunu yaz, mevcut bir kanala hemen gir."
                    iconName: "user-plus"
                    iconSize: 20
                    tileColor: Ui.Theme.dcGreen
                    onClicked: root.joinClicked()
                }
            }
        }
    }
}
