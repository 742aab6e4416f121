#pragma once

#include "ShareSources.h"
#include "ffi.pb.h"
#include "media/MediaParticipants.h"

#include <QObject>
#include <atomic>
#include <memory>
#include <unordered_map>

namespace zarimok::livekit {

namespace proto = ::livekit::proto;
class FfiClient;

// The local participant's screen share: the capture feeding the SDK's sources, and the
// published ScreenShare and ScreenShareAudio tracks. Lives on the UI thread; the capture
// calls in on its own threads.
class LiveKitScreenShare : public QObject, private DisplayCaptureConsumer
{
    Q_OBJECT
public:
    LiveKitScreenShare(FfiClient *client, std::uint64_t participantHandle);
    // Stops the capture; calls under way fail.
    ~LiveKitScreenShare() override;

    bool isVideoPublished() const { return bool(m_video); }
    QList<TrackPublication *> publications() const;

    void publishVideo(std::shared_ptr<DisplayCapture> capture, const ScreenShareOptions &options,
                      MediaCallback done);
    void publishAudio(const ScreenShareOptions &options,
                      std::shared_ptr<ShareAudioProcessor> processor, MediaCallback done);
    // Unpublishes both tracks and stops the capture.
    void unpublish(MediaCallback done);

    class Publication;

private:
    void videoFrame(const CapturedVideoFrame &frame) override;
    void audioChunk(const CapturedAudioChunk &chunk) override;

    using Completion = std::function<void(const proto::FfiEvent &)>;
    // Sends a request answered by a callback event with asyncId; `done` is answered by
    // `onEvent`, or with a failure when the SDK refuses or this share goes first.
    void call(const proto::FfiRequest &request, std::uint64_t asyncId, MediaCallback done,
              std::function<MediaOutcome(const proto::FfiEvent &)> onEvent);
    std::uint64_t createTrack(bool video, std::uint64_t sourceHandle);
    void publish(std::uint64_t trackHandle, const proto::TrackPublishOptions &options,
                 MediaCallback done,
                 std::function<void(const proto::OwnedTrackPublication &)> published);
    void stopCapture();

    FfiClient *m_client;
    std::uint64_t m_participantHandle;
    std::shared_ptr<DisplayCapture> m_capture;
    // Read by the capture threads; replaced on the UI thread only while no capture runs.
    std::atomic<std::shared_ptr<ShareVideoSource>> m_videoSource;
    std::atomic<std::shared_ptr<ShareAudioSource>> m_audioSource;
    std::atomic<SelfViewSource *> m_selfView{nullptr};
    std::unique_ptr<Publication> m_video;
    std::unique_ptr<Publication> m_audio;
    std::unordered_map<std::uint64_t, MediaCallback> m_pending;
};

} // namespace zarimok::livekit
