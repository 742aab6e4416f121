import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Zarimok.Ui

// Noise suppression on or off; the whole row labels its check box.
Rectangle {
    id: root

    required property bool checked

    signal toggled(bool on)

    implicitHeight: row.implicitHeight + 24
    radius: 6
    color: Theme.dcServer

    // Beneath the check box: a click anywhere else on the row toggles it too.
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            box.toggle();
            box.toggled();
        }
    }

    RowLayout {
        id: row

        x: 12
        y: 12
        width: root.width - 24
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0

            Text {
                Layout.fillWidth: true
                text: "Gürültü önleme"
                textFormat: Text.PlainText
                color: Theme.dcHeader
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textSm
            }

            Text {
                Layout.fillWidth: true
                text: "Klavye, fan ve oda sesini kısar"
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.dcMuted
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textXs
            }
        }

        T.CheckBox {
            id: box

            objectName: "noiseSuppressionBox"
            checked: root.checked
            focusPolicy: Qt.StrongFocus
            implicitWidth: 16
            implicitHeight: 16
            Accessible.name: "Gürültü önleme"
            onToggled: root.toggled(checked)

            indicator: Rectangle {
                width: 16
                height: 16
                radius: 3
                color: box.checked ? Theme.dcGreen : "white"
                border.width: box.checked ? 0 : 1
                border.color: "#767676"

                Canvas {
                    anchors.fill: parent
                    visible: box.checked
                    onPaint: {
                        const ctx = getContext("2d");
                        ctx.strokeStyle = "white";
                        ctx.lineWidth = 2;
                        ctx.beginPath();
                        ctx.moveTo(3.5, 8.5);
                        ctx.lineTo(6.5, 11.5);
                        ctx.lineTo(12.5, 4.5);
                        ctx.stroke();
                    }
                }

                Rectangle {
                    anchors.fill: parent
                    anchors.margins: -3
                    radius: 5
                    color: "transparent"
                    border.width: 2
                    border.color: Theme.dcBrand
                    visible: box.visualFocus
                }
            }
        }
    }
}
