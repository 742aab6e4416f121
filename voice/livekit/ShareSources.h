#pragma once

#include "AudioSourceSlots.h"
#include "LatestFrame.h"
#include "PlaybackMix.h"
#include "media/MediaTracks.h"
#include "media/VideoFrameSource.h"
#include "share/DisplayCapture.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace zarimok::livekit {

class FfiClient;

// The picture of one's own share for the stage: a few frames a second by capture time,
// copied on the capture thread and shown on the UI thread, only while a view looks at it.
// A busy UI thread holds at most one copy waiting: a newer one replaces it.
class SelfViewSource : public VideoFrameSource
{
    Q_OBJECT
public:
    static constexpr std::int64_t kIntervalUs = 250000;

    explicit SelfViewSource(QObject *parent = nullptr);
    ~SelfViewSource() override;

    // Capture thread.
    void offer(const CapturedVideoFrame &frame);

protected:
    void setStreamEnabled(bool enabled) override { m_wanted.store(enabled); }

private:
    std::shared_ptr<LatestFrame> m_frames;
    std::atomic<bool> m_wanted{false};
    std::optional<std::int64_t> m_lastOfferUs; // capture thread
};

// The SDK's video source of a screen share, fed at most at the published frame rate and
// at most at the published size. The SDK converts each frame into its own buffer during
// the call, on the capture thread; a larger frame is scaled down there first.
class ShareVideoSource
{
public:
    ShareVideoSource(FfiClient *client, QSize maxSize, int maxFramerate);
    ~ShareVideoSource();
    ShareVideoSource(const ShareVideoSource &) = delete;
    ShareVideoSource &operator=(const ShareVideoSource &) = delete;

    // 0 when the SDK refused the source.
    std::uint64_t handle() const { return m_handle; }
    // Capture thread. Answers whether the frame went to the SDK (false when it came
    // sooner than the frame rate allows, or the SDK refused it).
    bool push(const CapturedVideoFrame &frame);

private:
    bool send(const CapturedVideoFrame &frame);

    FfiClient *m_client;
    std::uint64_t m_handle = 0;
    QSize m_maxSize;
    std::chrono::steady_clock::duration m_interval;
    std::chrono::steady_clock::time_point m_nextDue; // capture thread
};

// The SDK's stereo audio source of a share's sound: each chunk runs through the
// processor, then goes to the SDK in 10 ms frames.
class ShareAudioSource
{
public:
    static constexpr int kChannels = 2;

    ShareAudioSource(FfiClient *client, std::shared_ptr<ShareAudioProcessor> processor);
    ~ShareAudioSource();
    ShareAudioSource(const ShareAudioSource &) = delete;
    ShareAudioSource &operator=(const ShareAudioSource &) = delete;

    std::uint64_t handle() const { return m_handle; }
    // Capture thread. Sound at another rate than 48 kHz is dropped.
    void push(const CapturedAudioChunk &chunk);

private:
    FfiClient *m_client;
    std::uint64_t m_handle = 0;
    std::shared_ptr<ShareAudioProcessor> m_processor;
    // Capture thread:
    std::vector<std::int16_t> m_pending;
    AudioSourceSlots<kChannels> m_slots;
    bool m_warnedRate = false;
};

} // namespace zarimok::livekit
