pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zarimok.Ui

// A dialog over the whole window: a title row with a close button above the content. The
// dimmed backdrop, the close button (by click, Enter, Return or Space) and Escape emit
// close(), and the owner decides whether the dialog goes away (onClose). Clicks inside the
// panel never close it. Shown while this item is visible; the content goes below the title
// row.
Item {
    id: root

    property string title
    default property alias content: body.data

    signal close

    DialogLayer {
        anchors.fill: parent
        panelWidth: Math.min(440, roomWidth)
        panelHeight: Math.min(column.implicitHeight + 32, roomHeight)
        onClose: root.close()

        ColumnLayout {
            id: column

            anchors.fill: parent
            anchors.margins: 16
            spacing: 16

            RowLayout {
                Layout.fillWidth: true
                spacing: 16

                Text {
                    objectName: "dialogTitle"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    text: root.title
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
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

                T.AbstractButton {
                    id: closeButton

                    objectName: "dialogCloseButton"
                    Layout.alignment: Qt.AlignTop
                    implicitWidth: 32
                    implicitHeight: 32
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    Accessible.role: Accessible.Button
                    Accessible.name: "Kapat"
                    onClicked: root.close()
                    // Space presses it as any button; Enter and Return do too, as in a browser.
                    Keys.onReturnPressed: root.close()
                    Keys.onEnterPressed: root.close()

                    contentItem: Item {
                        Icon {
                            anchors.centerIn: parent
                            name: "x"
                            size: 20
                            color: closeButton.hovered ? Theme.dcHeader : Theme.dcMuted

                            Behavior on color {
                                ThemeColorAnimation {}
                            }
                        }
                    }

                    background: Rectangle {
                        radius: 4
                        color: closeButton.hovered ? Theme.dcHover : "transparent"

                        Behavior on color {
                            ThemeColorAnimation {}
                        }

                        FocusRing {
                            visible: closeButton.visualFocus
                        }
                    }
                }
            }

            ColumnLayout {
                id: body

                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0
            }
        }
    }
}
