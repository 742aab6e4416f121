pragma Singleton

import QtQuick
import Zarimok.Ui

// The one dark look every screen shares. QML colour strings are #AARRGGBB, so a
// colour with alpha is written alpha first here.
QtObject {
    // Palette tokens (the name after each is the token the screens refer to).
    readonly property color dcServer: "#1e1f22"   // dc-server
    readonly property color dcChannel: "#2b2d31"  // dc-channel
    readonly property color dcChat: "#313338"     // dc-chat
    readonly property color dcFooter: "#232428"   // dc-footer
    readonly property color dcInput: "#383a40"    // dc-input
    readonly property color dcHover: "#35373c"    // dc-hover
    readonly property color dcActive: "#404249"   // dc-active
    readonly property color dcMsg: "#2e3035"      // dc-msg
    readonly property color dcBorder: "#1e1f22"   // dc-border
    readonly property color dcBrand: "#5865f2"    // dc-brand
    readonly property color dcGreen: "#23a559"    // dc-green
    readonly property color dcRed: "#da373c"      // dc-red
    readonly property color dcHeader: "#f2f3f5"   // dc-header
    readonly property color dcText: "#dbdee1"     // dc-text
    readonly property color dcMuted: "#949ba4"    // dc-muted
    readonly property color dcLink: "#00a8fc"     // dc-link
    readonly property color dcGreen20: "#3323a559" // dc-green at 20 %
    readonly property color dcGreen80: "#cc23a559" // dc-green at 80 %

    // Fixed colours that are not tokens.
    readonly property color brandHover: "#4752c4"
    readonly property color dangerHover: "#a12828"
    readonly property color greenHover: "#1e8e4b"
    readonly property color idle: "#f0b232"       // admin names, the idle dot
    readonly property color offline: "#80848e"
    readonly property color darkPanel: "#111214"
    readonly property color scrollThumb: "#1a1b1e"
    readonly property color sliderFillHover: "#2dc771"
    readonly property color backdrop: "#b3000000" // black at 70 %
    readonly property color dcMention: "#14f0b232"   // a message that mentions the user
    readonly property color dcMentionBar: "#f0b232"  // its bar at the left edge

    // Fonts: "gg sans" resolves to a local face or the packaged Noto Sans (loadThemeFonts).
    readonly property string fontFamily: TextTools.fontFamily // "gg sans"
    readonly property string monoFamily: TextTools.monoFamily // "ui-monospace" and its fallbacks

    // Text defaults and named sizes (pixel size, line height in pixels).
    readonly property int textBase: 16
    readonly property int lineBase: 22
    readonly property int textXs: 12
    readonly property int lineXs: 16
    readonly property int textSm: 14
    readonly property int lineSm: 20
    readonly property int textLg: 20
    readonly property int lineLg: 28
    readonly property int textXl: 24
    readonly property int lineXl: 32
    // Letter spacing in em: multiply by the pixel size for font.letterSpacing.
    readonly property real trackingTight: -0.025
    readonly property real trackingWide: 0.025
    // Line heights as multiples of the font size.
    readonly property real leadingTight: 1.25
    readonly property real leadingSnug: 1.375
    readonly property real leadingRelaxed: 1.625
    readonly property real leadingNone: 1

    // Shadows, one list of layers each, top layer first (BoxShadow draws them).
    readonly property var shadowHeader: [
        { x: 0, y: 1, blur: 0, spread: 0, color: "#33040405" },
        { x: 0, y: 1.5, blur: 0, spread: 0, color: "#0d060607" },
        { x: 0, y: 2, blur: 0, spread: 0, color: "#0d040405" }
    ]
    readonly property var shadowLift: [
        { x: 0, y: 1, blur: 0, spread: 0, color: "#24040405" }
    ]
    readonly property var shadowPanel: [
        { x: 0, y: 0, blur: 0, spread: 1, color: "#24040405" },
        { x: 0, y: 8, blur: 16, spread: 0, color: "#3d000000" }
    ]
    readonly property var shadowModal: [
        { x: 0, y: 0, blur: 0, spread: 1, color: "#26000000" },
        { x: 0, y: 2, blur: 10, spread: 0, color: "#33000000" },
        { x: 0, y: 16, blur: 40, spread: 0, color: "#52000000" }
    ]
    readonly property var shadowLargeSoft: [
        { x: 0, y: 10, blur: 15, spread: -3, color: "#1a000000" },
        { x: 0, y: 4, blur: 6, spread: -4, color: "#1a000000" }
    ]
    readonly property var shadowExtraLarge: [
        { x: 0, y: 20, blur: 25, spread: -5, color: "#1a000000" },
        { x: 0, y: 8, blur: 10, spread: -6, color: "#1a000000" }
    ]

    // Motion: colour and size changes of interactive elements.
    readonly property int motionDuration: 150
    readonly property var motionCurve: [0.4, 0, 0.2, 1, 1, 1]

    // Breakpoints on the window width.
    readonly property int breakpointCards: 640
    readonly property int breakpointMembers: 1024
}
