#pragma once

#include "ffi.pb.h"

#include <QObject>
#include <QPointer>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace zarimok::livekit {

namespace proto = ::livekit::proto;
struct LiveKitLibrary;

// The process's one connection to the SDK library. Requests may be sent from any
// thread; events are copied in the SDK's callback and handed to the UI thread in the
// order they arrived, except audio frames and capture completions, which the audio
// code takes on the SDK's thread so that sound never waits for the UI.
class FfiClient : public QObject
{
    Q_OBJECT
public:
    // Loads and initialises the library at the first call (on the UI thread); null
    // with a reason when it cannot be loaded.
    static FfiClient *instance(QString *error);

    // Answers the response, or nothing when the SDK refused the request; the reason
    // is in the SDK's log, the last line of which is kept in lastSdkError().
    std::optional<proto::FfiResponse> request(const proto::FfiRequest &request) const;
    uint64_t nextAsyncId() { return m_nextAsyncId.fetch_add(1, std::memory_order_relaxed); }
    void dropHandle(uint64_t handle) const;
    QString lastSdkError() const;

    // Runs the handler on the UI thread with the callback event that carries this
    // async id, once, unless the context is gone. Register before sending the
    // request: the callback may arrive before the response.
    void expect(uint64_t asyncId, QObject *context,
                std::function<void(const proto::FfiEvent &)> handler);

    // Receives the samples of an audio stream on the SDK's thread; the frame buffer
    // is released after the call. An empty sink removes it.
    using FrameSink = std::function<void(const int16_t *samples, uint32_t samplesPerChannel,
                                         uint32_t sampleRate, uint32_t channels)>;
    void setFrameSink(uint64_t streamHandle, FrameSink sink);

    // Receives the frames of a video stream on the SDK's thread; the buffer is released
    // after the call, so the sink copies what it keeps. An empty sink removes it; a call
    // already under way may still finish after the removal.
    using VideoSink = std::function<void(const proto::VideoBufferInfo &buffer)>;
    void setVideoSink(uint64_t streamHandle, VideoSink sink);

    // Runs on the SDK's thread when the capture with this async id completed.
    void expectCaptureDone(uint64_t asyncId, std::function<void()> done);

Q_SIGNALS:
    // Every event that no expectation claimed, on the UI thread, in arrival order.
    void eventArrived(const livekit::proto::FfiEvent &event);

private:
    explicit FfiClient(const LiveKitLibrary *library);
    static void onSdkEvent(const uint8_t *data, size_t length);
    void receive(std::unique_ptr<proto::FfiEvent> event);
    bool takeOnSdkThread(const proto::FfiEvent &event);
    void takeVideoStreamEvent(const proto::VideoStreamEvent &event);
    void logRecords(const proto::LogBatch &batch);
    void drain();

    struct Expectation
    {
        QPointer<QObject> context;
        std::function<void(const proto::FfiEvent &)> handler;
    };

    const LiveKitLibrary *m_library;
    std::atomic<uint64_t> m_nextAsyncId{1};

    mutable std::mutex m_inboxMutex;
    std::deque<std::unique_ptr<proto::FfiEvent>> m_inbox;
    bool m_drainPosted = false;

    std::mutex m_sinkMutex;
    std::unordered_map<uint64_t, std::shared_ptr<FrameSink>> m_frameSinks;
    std::unordered_map<uint64_t, std::shared_ptr<VideoSink>> m_videoSinks;
    std::unordered_map<uint64_t, std::function<void()>> m_captureDone;

    mutable std::mutex m_logMutex;
    QString m_lastSdkError;

    std::unordered_map<uint64_t, Expectation> m_expectations; // UI thread only
};

// The async id a callback event answers, if it is one.
std::optional<uint64_t> callbackAsyncId(const proto::FfiEvent &event);

} // namespace zarimok::livekit
