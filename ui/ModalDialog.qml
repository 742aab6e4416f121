pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zarimok.Ui

// A dialog over the whole window. The dimmed backdrop is one "Kapat" button and the
// header has a close button: both emit close(), and the owner decides whether the dialog
// goes away (onClose). Clicks inside the panel and keys never close it.
// Shown while this item is visible; the content goes below the title row.
Item {
    id: root

    property string title
    default property alias content: body.data

    signal close

    T.Popup {
        id: popup

        parent: T.Overlay.overlay
        visible: root.visible
        modal: true
        dim: false
        closePolicy: T.Popup.NoAutoClose
        focus: true
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        padding: 0

        contentItem: Item {
            T.AbstractButton {
                objectName: "dialogBackdrop"
                anchors.fill: parent
                focusPolicy: Qt.NoFocus
                Accessible.role: Accessible.Button
                Accessible.name: "Kapat"
                onClicked: root.close()
                background: Rectangle {
                    color: Theme.backdrop
                }
            }

            BoxShadow {
                x: panel.x
                y: panel.y
                width: panel.width
                height: panel.height
                radius: panel.radius
                layers: Theme.shadowModal
            }

            Rectangle {
                id: panel

                objectName: "dialogPanel"
                anchors.centerIn: parent
                // 16 px stay free towards every window edge.
                width: Math.min(440, parent.width - 32)
                height: Math.min(column.implicitHeight + 32, parent.height - 32)
                radius: 8
                color: Theme.dcChannel
                clip: true

                // Keeps clicks on the panel away from the backdrop.
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.AllButtons
                }

                ColumnLayout {
                    id: column

                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 16

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 16

                        Text {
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
                        }

                        T.AbstractButton {
                            id: closeButton

                            objectName: "dialogCloseButton"
                            Layout.alignment: Qt.AlignTop
                            implicitWidth: 32
                            implicitHeight: 32
                            hoverEnabled: true
                            Accessible.role: Accessible.Button
                            Accessible.name: "Kapat"
                            onClicked: root.close()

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

                                Rectangle {
                                    anchors.fill: parent
                                    anchors.margins: -2
                                    radius: 6
                                    color: "transparent"
                                    border.width: 2
                                    border.color: Theme.dcBrand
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
    }
}
