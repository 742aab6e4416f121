import QtQuick
import QtQuick.Layouts
import Zarimok.App
import Zarimok.Ui as Ui

// The frosted card of the sign-in screen: header, the form rows, the error line, submit and
// the mode switch. `scenery` is what lies behind it, blurred through the card.
Item {
    id: root

    required property AuthForm form
    required property Item scenery
    // Where the card's top-left corner lies in `scenery`.
    property point sceneryOffset: Qt.point(0, 0)

    implicitHeight: content.implicitHeight + 64

    function fieldNamed(name: string): Item {
        switch (name) {
        case "username":
            return usernameRow.input;
        case "email":
            return emailRow.input;
        case "password":
            return passwordRow.input;
        case "passwordRepeat":
            return passwordRepeatRow.input;
        }
        return null;
    }

    Connections {
        target: root.form
        function onValidationFailed(field: string, message: string) {
            const input = root.fieldNamed(field);
            if (input)
                input.notice(message);
        }
    }

    Ui.BoxShadow {
        anchors.fill: parent
        layers: Ui.Theme.shadowModal
        radius: 12
    }

    // The frost: what lies behind the card, blurred on a copy a quarter of its size (the
    // blur's look at full size, for a sixteenth of the work), then cut to the card's corners.
    // The software scene graph draws no shader effects, and the copy would be made again each
    // frame the scenery moves: there the fill alone covers, 92 % opaque over a backdrop that
    // is already soft (blurring it further changes the card by at most one colour step; only
    // the wave's bars, where they pass under the card, show sharper).
    Loader {
        objectName: "frost"
        anchors.fill: parent
        active: root.GraphicsInfo.api !== GraphicsInfo.Software
                && root.GraphicsInfo.api !== GraphicsInfo.Unknown
        sourceComponent: Item {
            ShaderEffectSource {
                id: behind
                sourceItem: root.scenery
                sourceRect: Qt.rect(root.sceneryOffset.x, root.sceneryOffset.y,
                                    root.width, root.height)
                textureSize: Qt.size(Math.max(1, Math.ceil(root.width / 4)),
                                     Math.max(1, Math.ceil(root.height / 4)))
                smooth: true
                visible: false
            }

            ShaderEffect {
                id: blurredAcross
                width: behind.textureSize.width
                height: behind.textureSize.height
                visible: false
                layer.enabled: true
                layer.smooth: true
                property variant source: behind
                property vector2d texelStep: Qt.vector2d(1 / width, 0)
                fragmentShader: "qrc:/qt/qml/Zarimok/App/shaders/blurpass.frag.qsb"
            }

            ShaderEffect {
                id: blurred
                width: behind.textureSize.width
                height: behind.textureSize.height
                visible: false
                layer.enabled: true
                layer.smooth: true
                property variant source: blurredAcross
                property vector2d texelStep: Qt.vector2d(0, 1 / height)
                fragmentShader: "qrc:/qt/qml/Zarimok/App/shaders/blurpass.frag.qsb"
            }

            ShaderEffect {
                anchors.fill: parent
                property variant source: blurred
                property vector2d itemSize: Qt.vector2d(width, height)
                property real cornerRadius: 12
                fragmentShader: "qrc:/qt/qml/Zarimok/App/shaders/roundedfill.frag.qsb"
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: "#eb2b2d31" // dc-channel at 92 %
        border.width: 1
        border.color: "#0dffffff"
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 32
        spacing: 0

        AuthLogo {
            Layout.alignment: Qt.AlignHCenter
        }

        Text {
            Layout.fillWidth: true
            Layout.topMargin: 16
            text: "Zarimok'a hoş geldin!"
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Ui.Theme.dcHeader
            font.family: Ui.Theme.fontFamily
            font.pixelSize: Ui.Theme.textXl
            font.weight: Font.Bold
            lineHeight: Ui.Theme.lineXl
            lineHeightMode: Text.FixedHeight
        }

        Text {
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: root.form.registering ? "Hesap oluştur ve konuşmaya başla"
                                        : "Sesi aç, sohbete katıl"
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Ui.Theme.dcMuted
            font.family: Ui.Theme.fontFamily
            font.pixelSize: Ui.Theme.textBase
            lineHeight: Ui.Theme.lineBase
            lineHeightMode: Text.FixedHeight
        }

        ColumnLayout {
            id: rows
            Layout.fillWidth: true
            Layout.topMargin: 24
            spacing: 16

            FormField {
                id: usernameRow
                objectName: "usernameRow"
                Layout.fillWidth: true
                visible: root.form.registering
                label: "KULLANICI ADI"
                kind: "text"
                autofillHint: "username"
                name: "username"
                value: root.form.username
                onEdited: text => root.form.username = text
                onSubmitted: root.form.submit()
            }

            FormField {
                id: emailRow
                Layout.fillWidth: true
                label: "E-POSTA"
                kind: "email"
                autofillHint: "email"
                name: "email"
                initialFocus: true
                value: root.form.email
                onEdited: text => root.form.email = text
                onSubmitted: root.form.submit()
            }

            FormField {
                id: passwordRow
                Layout.fillWidth: true
                label: "ŞİFRE"
                kind: "password"
                autofillHint: root.form.registering ? "new-password" : "current-password"
                name: "password"
                value: root.form.password
                onEdited: text => root.form.password = text
                onSubmitted: root.form.submit()
            }

            FormField {
                id: passwordRepeatRow
                objectName: "passwordRepeatRow"
                Layout.fillWidth: true
                visible: root.form.registering
                label: "ŞİFRE TEKRAR"
                kind: "password"
                autofillHint: "new-password"
                name: "passwordRepeat"
                value: root.form.passwordRepeat
                onEdited: text => root.form.passwordRepeat = text
                onSubmitted: root.form.submit()
            }

            Text {
                objectName: "formErrorLine"
                Layout.fillWidth: true
                visible: root.form.formError !== ""
                text: root.form.formError
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Ui.Theme.dcRed
                font.family: Ui.Theme.fontFamily
                font.pixelSize: Ui.Theme.textSm
                lineHeight: Ui.Theme.lineSm
                lineHeightMode: Text.FixedHeight
            }

            Ui.Button {
                objectName: "submitButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 44
                enabled: !root.form.submitting
                font.pixelSize: Ui.Theme.textBase
                text: root.form.submitting ? "Gönderiliyor..."
                                           : root.form.registering ? "Kayıt Ol" : "Giriş Yap"
                onClicked: root.form.submit()
            }
        }

        ModeSwitchLine {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            registering: root.form.registering
            onSwitchRequested: root.form.switchMode()
        }
    }
}
