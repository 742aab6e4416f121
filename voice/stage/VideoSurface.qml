import QtQuick
import QtMultimedia
import Zarimok.Voice

// One video track, black behind the picture. `fit`: "contain" shows all of it, "cover"
// fills the surface and crops. The track is received only while the surface is shown.
// `radius` rounds the surface; the picture itself is cut to it only where `cutsOwnCorners`
// (the software scene graph, which has no masks); elsewhere the caller masks it.
Rectangle {
    id: root

    property VideoFrameSource track: null
    property string fit: "contain"
    readonly property alias attached: feed.attached
    readonly property rect contentRect: output.item ? output.item.contentRect : Qt.rect(0, 0, 0, 0)
    // VideoOutput draws nothing under the software scene graph: pictures go through images there.
    readonly property bool cutsOwnCorners: GraphicsInfo.api === GraphicsInfo.Software

    color: "black"

    Loader {
        id: output

        anchors.fill: parent
        // The scene graph is known once the surface is in a window.
        active: root.GraphicsInfo.api !== GraphicsInfo.Unknown
        sourceComponent: root.cutsOwnCorners ? imageOutput : videoOutput
    }

    Component {
        id: videoOutput

        VideoOutput {
            fillMode: root.fit === "cover" ? VideoOutput.PreserveAspectCrop : VideoOutput.PreserveAspectFit
        }
    }

    Component {
        id: imageOutput

        ImageVideoOutput {
            fillMode: root.fit === "cover" ? Qt.KeepAspectRatioByExpanding : Qt.KeepAspectRatio
            radius: root.radius
        }
    }

    VideoFeed {
        id: feed

        source: root.track
        videoSink: output.item ? output.item.videoSink : null
        active: root.visible && root.width > 0 && root.height > 0
    }
}
