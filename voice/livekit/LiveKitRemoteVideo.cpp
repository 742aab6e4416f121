/*
 * Delivers the pictures of a subscribed remote video track while somebody is watching.
 * setStreamEnabled() switches the publication and the SDK's video stream together. While the
 * stream is open, buffers arriving at the sink are turned into QVideoFrames, put into a
 * LatestFrame and passed from there to deliverFrame(). m_streamHandle tells whether a stream is
 * open, and m_frames lives exactly as long as that stream.
 */
#include "LiveKitRemoteVideo.h"

#include "FfiClient.h"
#include "LatestFrame.h"
#include "LiveKitLogging.h"
#include "VideoBufferCopy.h"

namespace zarimok::livekit {

namespace {

// Whether the media server sends the track at all: adaptive stream by hand, since the SDK
// cannot see our views.
void enableRemotePublication(FfiClient *client, uint64_t publicationHandle, bool enabled)
{
    // A refusal is only logged, so callers go on with opening or closing the stream either way.
    proto::FfiRequest request;
    auto *enable = request.mutable_enable_remote_track_publication();
    enable->set_track_publication_handle(publicationHandle);
    enable->set_enabled(enabled);
    if (!client->request(request))
        qCInfo(lcLiveKit) << "publication not" << (enabled ? "enabled:" : "disabled:")
                          << client->lastSdkError();
}

} // namespace

LiveKitRemoteVideoTrack::LiveKitRemoteVideoTrack(FfiClient *client, uint64_t trackHandle,
                                                 uint64_t publicationHandle, QString sid)
    : m_client(client)
    , m_trackHandle(trackHandle)
    , m_publicationHandle(publicationHandle)
    , m_sid(std::move(sid))
{
    // Nobody looks at it yet.
    enableRemotePublication(m_client, m_publicationHandle, false);
}

LiveKitRemoteVideoTrack::~LiveKitRemoteVideoTrack()
{
    // The stream was made from the track handle, so it is closed before that handle is dropped.
    closeStream();
    m_client->dropHandle(m_trackHandle);
}

void LiveKitRemoteVideoTrack::setStreamEnabled(bool enabled)
{
    if (enabled) {
        // The two branches mirror each other: the publication is enabled before the stream opens
        // and disabled after it has closed.
        enableRemotePublication(m_client, m_publicationHandle, true);
        openStream();
    } else {
        closeStream();
        enableRemotePublication(m_client, m_publicationHandle, false);
    }
}

void LiveKitRemoteVideoTrack::openStream()
{
    // Enabling twice keeps the open stream; a second one would overwrite the handle of the first
    // and leave it undropped.
    if (m_streamHandle != 0)
        return;
    proto::FfiRequest request;
    auto *stream = request.mutable_new_video_stream();
    stream->set_track_handle(m_trackHandle);
    stream->set_type(proto::VIDEO_STREAM_NATIVE);
    // The decoder's own layout: no conversion in the SDK, Qt converts on the GPU.
    stream->set_format(proto::I420);
    const auto response = m_client->request(request);
    if (!response || !response->has_new_video_stream()) {
        // m_streamHandle is still 0 here, so isStreaming() stays false and a later enable tries to
        // open the stream again.
        qCWarning(lcLiveKit) << "video stream of" << m_sid
                             << "refused:" << m_client->lastSdkError();
        return;
    }
    m_streamHandle = response->new_video_stream().stream().handle().id();
    m_frames = LatestFrame::create(this, [this](const QVideoFrame &frame) { deliverFrame(frame); });
    // The sink captures the frame holder and the sid by value and not this, so a call still
    // running while the track is closed touches nothing that belongs to the track.
    m_client->setVideoSink(
        m_streamHandle, [frames = m_frames, sid = m_sid](const proto::VideoBufferInfo &buffer) {
            QVideoFrame frame = copyI420Buffer(buffer);
            // A bad buffer is skipped without ending the stream; the next good one is shown as
            // usual.
            if (!frame.isValid()) {
                qCDebug(lcLiveKit) << "unusable video buffer of" << sid << "type" << buffer.type()
                                   << buffer.width() << "x" << buffer.height();
                return;
            }
            frames->put(std::move(frame));
        });
}

void LiveKitRemoteVideoTrack::closeStream()
{
    if (m_streamHandle == 0)
        return;
    // Taken down in reverse order of opening: first no new buffers, then no waiting frame, and
    // last the stream handle. Setting the handle to 0 makes a second close return at once.
    m_client->setVideoSink(m_streamHandle, {});
    // A frame still on its way is dropped from here on.
    std::exchange(m_frames, nullptr)->close();
    m_client->dropHandle(std::exchange(m_streamHandle, 0));
}

} // namespace zarimok::livekit
