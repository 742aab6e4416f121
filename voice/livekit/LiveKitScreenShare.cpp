/*
 * Publishes a captured display, and optionally its sound, as tracks of the local participant.
 * Captured frames and chunks come in through videoFrame() and audioChunk() and are pushed into the
 * current sources, with video also going to the self view. Requests run through call(), which
 * keeps the completion callback in m_pending under an async id until the SDK's event arrives.
 * Video has to be published before sound can be added, and unpublish() withdraws both. The source
 * pointers and the self view are atomically loaded and stored, as the capture threads read them
 * while the other methods change them.
 */
#include "LiveKitScreenShare.h"

#include "FfiClient.h"
#include "LiveKitLogging.h"
#include "LiveKitTracks.h"

namespace zarimok::livekit {

namespace {

QString text(const std::string &s)
{
    return QString::fromStdString(s);
}

// Gives the user's own share a picture without going through the SDK: the self view is fed
// straight from the capture in videoFrame().
class ShareVideoTrack : public VideoTrack
{
public:
    explicit ShareVideoTrack(QString sid)
        : m_sid(std::move(sid))
    {
    }
    QString sid() const override { return m_sid; }
    SelfViewSource *frameSource() override { return &m_selfView; }

private:
    QString m_sid;
    SelfViewSource m_selfView;
};

} // namespace

// One published track of the share; it owns the SDK's track handle.
class LiveKitScreenShare::Publication : public LocalTrackPublication
{
public:
    // Takes over trackHandle, so the creator must not drop it afterwards. Only video gets a
    // VideoTrack; for sound m_video stays null.
    Publication(FfiClient *client, std::uint64_t trackHandle, TrackKind kind, QString sid)
        : m_client(client)
        , m_trackHandle(trackHandle)
        , m_kind(kind)
        , m_sid(std::move(sid))
    {
        if (kind == TrackKind::Video)
            m_video = std::make_unique<ShareVideoTrack>(m_sid);
    }
    ~Publication() override { m_client->dropHandle(m_trackHandle); }

    QString sid() const override { return m_sid; }
    TrackKind kind() const override { return m_kind; }
    TrackSource source() const override
    {
        return m_kind == TrackKind::Video ? TrackSource::ScreenShare
                                          : TrackSource::ScreenShareAudio;
    }
    bool isMuted() const override { return false; }
    bool hasTrack() const override { return true; }
    VideoTrack *videoTrack() const override { return m_video.get(); }
    // The share's sound has no microphone controls.
    LocalAudioTrack *audioTrack() const override { return nullptr; }

    // The cast is valid because m_video is always created as a ShareVideoTrack, whose
    // frameSource() is a SelfViewSource. The VideoTrack interface only promises the more general
    // type. Null for the sound track.
    SelfViewSource *selfView() const
    {
        return m_video ? static_cast<SelfViewSource *>(m_video->frameSource()) : nullptr;
    }

private:
    FfiClient *m_client;
    std::uint64_t m_trackHandle;
    TrackKind m_kind;
    QString m_sid;
    std::unique_ptr<VideoTrack> m_video;
};

// The participant handle is borrowed and not dropped here, so its owner must keep it until the
// share is gone.
LiveKitScreenShare::LiveKitScreenShare(FfiClient *client, std::uint64_t participantHandle)
    : m_client(client)
    , m_participantHandle(participantHandle)
{
}

LiveKitScreenShare::~LiveKitScreenShare()
{
    // The capture has this object as its consumer and would call into it after destruction if it
    // were still running.
    stopCapture();
    auto pending = std::move(m_pending);
    for (auto &[id, done] : pending)
        deliverLater(std::move(done), MediaOutcome::failure(QStringLiteral("left the room")));
}

// Lists the tracks the SDK has confirmed, video first. A track whose publishing is still waiting
// for an answer is not included. The pointers are borrowed and end with unpublish().
QList<TrackPublication *> LiveKitScreenShare::publications() const
{
    QList<TrackPublication *> list;
    if (m_video)
        list << m_video.get();
    if (m_audio)
        list << m_audio.get();
    return list;
}

// Detaches and stops the capture before clearing what its threads read. The self view is a raw
// pointer into m_video, so this has to run before m_video is released. Calling it again is
// harmless, because m_capture has already been exchanged for null.
void LiveKitScreenShare::stopCapture()
{
    if (const std::shared_ptr<DisplayCapture> capture = std::exchange(m_capture, nullptr)) {
        capture->setConsumer(nullptr);
        capture->stop();
    }
    // The capture threads are quiet from here on.
    m_selfView.store(nullptr);
    m_videoSource.store(nullptr);
    m_audioSource.store(nullptr);
}

void LiveKitScreenShare::videoFrame(const CapturedVideoFrame &frame)
{
    // Loading into a local shared_ptr keeps the source alive during the push, even if another
    // thread clears m_videoSource meanwhile.
    if (const auto source = m_videoSource.load())
        source->push(frame);
    // Null until the SDK has confirmed the video track, so earlier frames go to the source only.
    if (SelfViewSource *selfView = m_selfView.load())
        selfView->offer(frame);
}

void LiveKitScreenShare::audioChunk(const CapturedAudioChunk &chunk)
{
    // Chunks are dropped while no sound is being published.
    if (const auto source = m_audioSource.load())
        source->push(chunk);
}

// Sends a request whose answer comes later as an event. The callback and the listener are
// registered before the request goes out, so even an immediate answer finds them. onEvent turns
// the event into an outcome, and its result is passed to done.
void LiveKitScreenShare::call(const proto::FfiRequest &request, std::uint64_t asyncId,
                              MediaCallback done,
                              std::function<MediaOutcome(const proto::FfiEvent &)> onEvent)
{
    m_pending.emplace(asyncId, std::move(done));
    m_client->expect(asyncId, this, [this, asyncId, onEvent](const proto::FfiEvent &event) {
        auto it = m_pending.find(asyncId);
        if (it == m_pending.end())
            return;
        MediaCallback finish = std::move(it->second);
        // The entry leaves the map before the callback runs, so a callback that starts another
        // request meets a consistent map, and a repeated event for the same id finds nothing and
        // returns.
        m_pending.erase(it);
        finish(onEvent(event));
    });
    // A refused request gets no answer event, so its callback is taken back out of m_pending and
    // answered with the SDK's error.
    if (!m_client->request(request)) {
        MediaCallback finish = std::move(m_pending[asyncId]);
        m_pending.erase(asyncId);
        deliverLater(std::move(finish), MediaOutcome::failure(m_client->lastSdkError()));
    }
}

// Returns the handle of the new track, or 0 when the source has no handle, the request fails or
// the response is of another type. Callers treat 0 as failure. A returned handle belongs to the
// caller.
std::uint64_t LiveKitScreenShare::createTrack(bool video, std::uint64_t sourceHandle)
{
    if (!sourceHandle)
        return 0;
    proto::FfiRequest request;
    if (video) {
        request.mutable_create_video_track()->set_name("screen");
        request.mutable_create_video_track()->set_source_handle(sourceHandle);
    } else {
        request.mutable_create_audio_track()->set_name("screen-audio");
        request.mutable_create_audio_track()->set_source_handle(sourceHandle);
    }
    const auto response = m_client->request(request);
    if (video && response && response->has_create_video_track())
        return response->create_video_track().track().handle().id();
    if (!video && response && response->has_create_audio_track())
        return response->create_audio_track().track().handle().id();
    return 0;
}

// Publishes an existing track and reports the result twice: published gets the publication on
// success, then done gets the outcome. Ownership of trackHandle is not taken here, so the caller
// must drop it on failure or hand it to a Publication on success.
void LiveKitScreenShare::publish(
    std::uint64_t trackHandle, const proto::TrackPublishOptions &options, MediaCallback done,
    std::function<void(const proto::OwnedTrackPublication &)> published)
{
    const std::uint64_t asyncId = m_client->nextAsyncId();
    proto::FfiRequest request;
    auto *p = request.mutable_publish_track();
    p->set_local_participant_handle(m_participantHandle);
    p->set_track_handle(trackHandle);
    p->set_request_async_id(asyncId);
    *p->mutable_options() = options;
    call(request, asyncId, std::move(done), [this, published](const proto::FfiEvent &event) {
        const auto &callback = event.publish_track();
        // A missing publication decides the failure, not the error field; without an error text
        // the failure carries an empty one.
        if (!callback.has_publication())
            return MediaOutcome::failure(callback.has_error() ? text(callback.error()) : QString());
        // The track handle does everything; the publication's own is not needed.
        m_client->dropHandle(callback.publication().handle().id());
        // Runs before the success is returned to call(), so m_video or m_audio is already set when
        // the caller's callback is told. The publication's handle is gone by now; only its info
        // may be used.
        published(callback.publication());
        return MediaOutcome::success();
    });
}

void LiveKitScreenShare::publishVideo(std::shared_ptr<DisplayCapture> capture,
                                      const ScreenShareOptions &options, MediaCallback done)
{
    // m_capture is set while a publish is still waiting for its answer and m_video once it is
    // confirmed, so checking both refuses a second share in either phase. The refused capture is
    // stopped because nobody else here would do it.
    if (m_capture || m_video) {
        capture->stop();
        deliverLater(std::move(done),
                     MediaOutcome::failure(QStringLiteral("a share is already published")));
        return;
    }
    auto source = std::make_shared<ShareVideoSource>(m_client, options.videoMaxSize,
                                                     options.videoMaxFramerate);
    const std::uint64_t trackHandle = createTrack(true, source->handle());
    if (!trackHandle) {
        capture->stop();
        deliverLater(std::move(done), MediaOutcome::failure(m_client->lastSdkError()));
        return;
    }
    m_capture = capture;
    // Stored before the consumer is set, so the first captured frame already finds its source.
    m_videoSource.store(source);
    capture->setConsumer(this);

    proto::TrackPublishOptions publishOptions;
    publishOptions.set_source(proto::SOURCE_SCREENSHARE);
    publishOptions.set_simulcast(options.simulcast);
    publishOptions.set_video_codec(proto::VP8);
    publishOptions.mutable_video_encoding()->set_max_bitrate(uint64_t(options.videoMaxBitrate));
    publishOptions.mutable_video_encoding()->set_max_framerate(double(options.videoMaxFramerate));
    // What a "detail" content hint asks of the encoder.
    if (options.contentHint == QLatin1StringView("detail"))
        publishOptions.set_degradation_preference(
            proto::DEGRADATION_PREFERENCE_MAINTAIN_RESOLUTION);
    // The callback sits behind a shared_ptr so that copies of the lambda below refer to the same
    // one.
    const auto answer = std::make_shared<MediaCallback>(std::move(done));
    publish(
        trackHandle, publishOptions,
        [this, answer, trackHandle](const MediaOutcome &outcome) {
            // On failure no Publication was created to own the track handle, so it is dropped
            // here. stopCapture() also clears m_capture, which lets the next publishVideo() pass
            // its check.
            if (!outcome.ok) {
                m_client->dropHandle(trackHandle);
                stopCapture();
            }
            (*answer)(outcome);
        },
        [this, trackHandle](const proto::OwnedTrackPublication &publication) {
            // From here the Publication owns the track handle. The self view is connected only
            // after m_video exists, because it lives inside it.
            m_video = std::make_unique<Publication>(m_client, trackHandle, TrackKind::Video,
                                                    text(publication.info().sid()));
            m_selfView.store(m_video->selfView());
        });
}

void LiveKitScreenShare::publishAudio(const ScreenShareOptions &options,
                                      std::shared_ptr<ShareAudioProcessor> processor,
                                      MediaCallback done)
{
    // Sound needs a confirmed video track with a running capture. A set m_audioSource means an
    // earlier attempt is still waiting for its answer, when m_audio is not yet filled in; without
    // that test two sound tracks could be published.
    if (!m_video || !m_capture || m_audio || m_audioSource.load()) {
        deliverLater(std::move(done),
                     MediaOutcome::failure(QStringLiteral("no share to add sound to")));
        return;
    }
    auto source = std::make_shared<ShareAudioSource>(m_client, std::move(processor));
    const std::uint64_t trackHandle = createTrack(false, source->handle());
    if (!trackHandle) {
        deliverLater(std::move(done), MediaOutcome::failure(m_client->lastSdkError()));
        return;
    }
    // Chunks flow into the source from now on, ahead of the SDK's answer.
    m_audioSource.store(source);
    proto::TrackPublishOptions publishOptions;
    publishOptions.set_source(proto::SOURCE_SCREENSHARE_AUDIO);
    publishOptions.mutable_audio_encoding()->set_max_bitrate(uint64_t(options.audioMaxBitrate));
    publishOptions.set_dtx(options.dtx);
    publishOptions.set_red(options.red);
    const auto answer = std::make_shared<MediaCallback>(std::move(done));
    publish(
        trackHandle, publishOptions,
        [this, answer, trackHandle](const MediaOutcome &outcome) {
            // Clearing the source makes a new attempt possible. The video part of the share keeps
            // running when its sound fails.
            if (!outcome.ok) {
                m_audioSource.store(nullptr);
                m_client->dropHandle(trackHandle);
            }
            (*answer)(outcome);
        },
        [this, trackHandle](const proto::OwnedTrackPublication &publication) {
            m_audio = std::make_unique<Publication>(m_client, trackHandle, TrackKind::Audio,
                                                    text(publication.info().sid()));
        });
}

void LiveKitScreenShare::unpublish(MediaCallback done)
{
    // Comes first so that no capture thread still uses the self view when m_video is moved away
    // below.
    stopCapture();
    // Moving the tracks out empties m_video and m_audio at once, so publications() no longer lists
    // them and a new share can start while the SDK is still withdrawing the old tracks.
    std::vector<std::unique_ptr<Publication>> gone;
    if (m_video)
        gone.push_back(std::move(m_video));
    if (m_audio)
        gone.push_back(std::move(m_audio));
    // With nothing published there is no request whose answer could complete the callback, so
    // success is reported directly.
    if (gone.empty()) {
        deliverLater(std::move(done), MediaOutcome::success());
        return;
    }
    // One answer for both tracks: the first failure, or success.
    struct Join
    {
        MediaCallback done;
        // Answers still expected, set to the full count before the first request. With video and
        // sound it goes from 2 to 1 at the first answer and to 0 at the second, which reports the
        // result; with video alone the first answer does.
        int left = 0;
        MediaOutcome outcome;
        // The tracks are let go once the SDK has answered.
        std::vector<std::unique_ptr<Publication>> tracks;
    };
    // Braced initialisers are evaluated from left to right, so the size is read before gone is
    // moved into the last member.
    auto join =
        std::make_shared<Join>(Join{std::move(done), int(gone.size()), {}, std::move(gone)});
    for (const auto &publication : join->tracks) {
        const std::uint64_t asyncId = m_client->nextAsyncId();
        proto::FfiRequest request;
        auto *u = request.mutable_unpublish_track();
        u->set_local_participant_handle(m_participantHandle);
        u->set_track_sid(publication->sid().toStdString());
        u->set_stop_on_unpublish(true);
        u->set_request_async_id(asyncId);
        call(
            request, asyncId,
            [join](const MediaOutcome &outcome) {
                if (join->outcome.ok && !outcome.ok)
                    join->outcome = outcome;
                if (--join->left == 0) {
                    // Destroys the publications, and with them drops their track handles, before
                    // the caller hears that the share has ended.
                    join->tracks.clear();
                    join->done(join->outcome);
                }
            },
            [](const proto::FfiEvent &event) {
                const auto &callback = event.unpublish_track();
                return callback.has_error() ? MediaOutcome::failure(text(callback.error()))
                                            : MediaOutcome::success();
            });
    }
}

} // namespace zarimok::livekit
