/*
 * Carries protobuf requests to the SDK library and sorts the events it calls back with. A request
 * is answered synchronously on the calling thread. Events enter through onSdkEvent() on an SDK
 * thread, where logs, panics, audio and video frames and capture completions are dealt with at
 * once. The rest wait in an inbox that drain() empties on the UI thread, giving each event to the
 * handler registered for its async id or else to the eventArrived signal. Separate mutexes guard
 * the inbox, the sinks and the last error text, while the expectations have none and belong to the
 * UI thread.
 */
#include "FfiClient.h"

#include "LiveKitLibrary.h"
#include "LiveKitLogging.h"
#include "NormalScheduling.h"

#include <QCoreApplication>
#include <QThread>

namespace zarimok::livekit {

namespace {

FfiClient *g_client = nullptr;

template <typename Sink> using SinkMap = std::unordered_map<uint64_t, std::shared_ptr<Sink>>;

// The caller holds the mutex that guards the map. Replacing or erasing an entry lets go of the
// map's reference only, so a sink that is running keeps its own copy.
template <typename Sink> void storeSink(SinkMap<Sink> &sinks, uint64_t streamHandle, Sink sink)
{
    if (sink)
        sinks[streamHandle] = std::make_shared<Sink>(std::move(sink));
    else
        sinks.erase(streamHandle);
}

// A copy, so that the sink outlives its removal while it runs.
template <typename Sink>
std::shared_ptr<Sink> findSink(const SinkMap<Sink> &sinks, uint64_t streamHandle)
{
    auto it = sinks.find(streamHandle);
    return it != sinks.end() ? it->second : nullptr;
}

} // namespace

// A kind of callback not listed here gets no id, so drain() would emit it as a plain event and a
// handler registered with expect() would never run.
std::optional<uint64_t> callbackAsyncId(const proto::FfiEvent &event)
{
    using E = proto::FfiEvent;
    switch (event.message_case()) {
    case E::kConnect:
        return event.connect().async_id();
    case E::kDisconnect:
        return event.disconnect().async_id();
    case E::kPublishTrack:
        return event.publish_track().async_id();
    case E::kUnpublishTrack:
        return event.unpublish_track().async_id();
    case E::kPublishData:
        return event.publish_data().async_id();
    case E::kSetLocalMetadata:
        return event.set_local_metadata().async_id();
    case E::kCaptureAudioFrame:
        return event.capture_audio_frame().async_id();
    default:
        return std::nullopt;
    }
}

FfiClient *FfiClient::instance(QString *error)
{
    // The check and creation below take no lock and rely on this single thread. A failed load
    // leaves the pointer null, so a later call tries again.
    Q_ASSERT(QThread::currentThread() == qApp->thread());
    if (g_client)
        return g_client;
    keepNewThreadsAtNormalScheduling();
    const LiveKitLibrary *library = LiveKitLibrary::load(error);
    if (!library)
        return nullptr;
    // Set before initialize(), because onSdkEvent() discards events while this pointer is null and
    // the SDK may call back from then on.
    g_client = new FfiClient(library);
    // Logs come to us as events instead of the SDK printing them itself.
    library->initialize(&FfiClient::onSdkEvent, true, "cpp", ZARIMOK_VERSION);
    return g_client;
}

FfiClient::FfiClient(const LiveKitLibrary *library)
    : QObject(nullptr) // lives as long as the process: the SDK may call back until exit
    , m_library(library)
{
}

std::optional<proto::FfiResponse> FfiClient::request(const proto::FfiRequest &request) const
{
    const std::string bytes = request.SerializeAsString();
    const uint8_t *response = nullptr;
    size_t length = 0;
    // The response bytes belong to the returned handle, so they are parsed into our own message
    // before it is dropped. Handles named inside the response, such as a new audio module's, are
    // separate and remain the caller's to drop.
    const uint64_t handle = m_library->request(reinterpret_cast<const uint8_t *>(bytes.data()),
                                               bytes.size(), &response, &length);
    if (handle == 0)
        return std::nullopt;
    proto::FfiResponse parsed;
    const bool ok = parsed.ParseFromArray(response, int(length));
    m_library->dropHandle(handle);
    if (!ok)
        return std::nullopt;
    return parsed;
}

void FfiClient::dropHandle(uint64_t handle) const
{
    if (handle != 0)
        m_library->dropHandle(handle);
}

QString FfiClient::lastSdkError() const
{
    // Written on SDK threads, hence the lock and the copy. The text is that of the latest error
    // record, whichever request caused it.
    std::lock_guard lock(m_logMutex);
    return m_lastSdkError;
}

void FfiClient::expect(uint64_t asyncId, QObject *context,
                       std::function<void(const proto::FfiEvent &)> handler)
{
    // No lock: this must run on the UI thread, as drain() does. A second registration under the
    // same id replaces the first.
    m_expectations[asyncId] = Expectation{context, std::move(handler)};
}

void FfiClient::setFrameSink(uint64_t streamHandle, FrameSink sink)
{
    std::lock_guard lock(m_sinkMutex);
    storeSink(m_frameSinks, streamHandle, std::move(sink));
}

void FfiClient::setVideoSink(uint64_t streamHandle, VideoSink sink)
{
    std::lock_guard lock(m_sinkMutex);
    storeSink(m_videoSinks, streamHandle, std::move(sink));
}

void FfiClient::expectCaptureDone(uint64_t asyncId, std::function<void()> done)
{
    std::lock_guard lock(m_sinkMutex);
    m_captureDone[asyncId] = std::move(done);
}

void FfiClient::onSdkEvent(const uint8_t *data, size_t length)
{
    auto event = std::make_unique<proto::FfiEvent>();
    if (!event->ParseFromArray(data, int(length))) {
        qCWarning(lcLiveKit) << "unreadable event of" << length << "bytes";
        return;
    }
    if (g_client)
        g_client->receive(std::move(event));
}

void FfiClient::receive(std::unique_ptr<proto::FfiEvent> event)
{
    if (takeOnSdkThread(*event))
        return;
    std::lock_guard lock(m_inboxMutex);
    m_inbox.push_back(std::move(event));
    // At most one drain is queued at a time: three events arriving before it runs post one call,
    // which takes all three.
    if (!m_drainPosted) {
        m_drainPosted = true;
        QMetaObject::invokeMethod(this, &FfiClient::drain, Qt::QueuedConnection);
    }
}

bool FfiClient::takeOnSdkThread(const proto::FfiEvent &event)
{
    if (event.has_logs()) {
        logRecords(event.logs());
        return true;
    }
    if (event.has_panic()) {
        qCCritical(lcLiveKit) << "SDK panic:" << QString::fromStdString(event.panic().message());
        return true;
    }
    // Only received frames are taken here; other audio stream events go on to the inbox.
    if (event.has_audio_stream_event() && event.audio_stream_event().has_frame_received()) {
        const auto &stream = event.audio_stream_event();
        const auto &frame = stream.frame_received().frame();
        std::shared_ptr<FrameSink> sink;
        {
            // Held for the lookup only, so a slow sink does not block setFrameSink() on another
            // thread, and a sink may itself change the sinks without deadlock.
            std::lock_guard lock(m_sinkMutex);
            sink = findSink(m_frameSinks, stream.stream_handle());
        }
        const auto &info = frame.info();
        if (sink && info.data_ptr() != 0)
            (*sink)(reinterpret_cast<const int16_t *>(info.data_ptr()), info.samples_per_channel(),
                    info.sample_rate(), info.num_channels());
        // Dropped even when no sink wanted the frame, or its buffer would stay allocated. The
        // samples must not be read after this.
        dropHandle(frame.handle().id());
        return true;
    }
    if (event.has_video_stream_event()) {
        takeVideoStreamEvent(event.video_stream_event());
        return true;
    }
    if (event.has_capture_audio_frame()) {
        std::function<void()> done;
        {
            std::lock_guard lock(m_sinkMutex);
            auto it = m_captureDone.find(event.capture_audio_frame().async_id());
            if (it != m_captureDone.end()) {
                // Moved out and erased under the lock, so it runs once, then called outside it. It
                // runs for a refused capture too, since the owner still has to get its sample slot
                // back.
                done = std::move(it->second);
                m_captureDone.erase(it);
            }
        }
        if (event.capture_audio_frame().has_error())
            qCDebug(lcLiveKitAudio) << "capture refused:"
                                    << QString::fromStdString(event.capture_audio_frame().error());
        if (done)
            done();
        return true;
    }
    return false;
}

// Video frames never wait for the UI thread: the sink copies the newest and the buffer
// goes back to the SDK at once. The end of a stream needs no answer: its owner closes it.
void FfiClient::takeVideoStreamEvent(const proto::VideoStreamEvent &event)
{
    if (!event.has_frame_received())
        return;
    const auto &buffer = event.frame_received().buffer();
    std::shared_ptr<VideoSink> sink;
    {
        std::lock_guard lock(m_sinkMutex);
        sink = findSink(m_videoSinks, event.stream_handle());
    }
    if (sink)
        (*sink)(buffer.info());
    dropHandle(buffer.handle().id());
}

void FfiClient::logRecords(const proto::LogBatch &batch)
{
    for (const auto &record : batch.records()) {
        const QString text = QString::fromStdString(record.target()) + QLatin1String(": ") +
                             QString::fromStdString(record.message());
        switch (record.level()) {
        case proto::LOG_ERROR: {
            qCWarning(lcLiveKitSdk).noquote() << text;
            // Locked because lastSdkError() reads this from other threads. Only errors are kept,
            // so a later warning does not overwrite the reason for a failure.
            std::lock_guard lock(m_logMutex);
            m_lastSdkError = QString::fromStdString(record.message());
            break;
        }
        case proto::LOG_WARN:
            qCInfo(lcLiveKitSdk).noquote() << text;
            break;
        default:
            qCDebug(lcLiveKitSdk).noquote() << text;
            break;
        }
    }
}

void FfiClient::drain()
{
    for (;;) {
        std::unique_ptr<proto::FfiEvent> event;
        {
            // Held only to take one event, so SDK threads can add more while a handler runs; this
            // same loop picks those up.
            std::lock_guard lock(m_inboxMutex);
            if (m_inbox.empty()) {
                // Cleared under the same lock as the empty check. Otherwise an event added in
                // between would see a drain still posted, queue none and be left waiting.
                m_drainPosted = false;
                return;
            }
            event = std::move(m_inbox.front());
            m_inbox.pop_front();
        }
        if (const auto asyncId = callbackAsyncId(*event)) {
            auto it = m_expectations.find(*asyncId);
            if (it != m_expectations.end()) {
                // Taken out before the call because the handler may call expect() and change the
                // map, which could invalidate the iterator.
                Expectation expectation = std::move(it->second);
                m_expectations.erase(it);
                // Null once the context object is destroyed. The event then counts as claimed and
                // is not emitted either.
                if (expectation.context)
                    expectation.handler(*event);
                continue;
            }
        }
        // The event is freed at the end of this pass, so a receiver must copy what it wants to
        // keep.
        Q_EMIT eventArrived(*event);
    }
}

} // namespace zarimok::livekit
