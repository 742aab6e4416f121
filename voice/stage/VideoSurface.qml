import QtQuick
import QtMultimedia
import Zarimok.Voice

// One video track, black behind the picture. `fit`: "contain" shows all of it, "cover"
// fills the surface and crops. The track is received only while the surface is shown.
Rectangle {
    id: root

    property VideoFrameSource track: null
    property string fit: "contain"
    readonly property alias attached: feed.attached
    readonly property alias contentRect: output.contentRect

    color: "black"

    VideoOutput {
        id: output

        anchors.fill: parent
        fillMode: root.fit === "cover" ? VideoOutput.PreserveAspectCrop : VideoOutput.PreserveAspectFit
    }

    VideoFeed {
        id: feed

        source: root.track
        videoSink: output.videoSink
        active: root.visible && root.width > 0 && root.height > 0
    }
}
