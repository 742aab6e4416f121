#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace zarimok {

// What the user is asked to share: the ideal picture and whether the system's sound
// may come along. The capture picks the nearest it can deliver.
struct DisplayCaptureRequest
{
    QSize idealSize;
    int idealFrameRate = 30;
    bool includeSystemAudio = true;
};

// What the user picked. A browser tab never happens on this desktop, but the publishing
// side decides on it, so it is named.
enum class DisplaySurface { Monitor, Window, Browser };

// One captured picture, 32-bit BGRA (byte order B, G, R, A), opaque. `data` is valid only
// for the duration of the consumer call. The picture comes at the size it was captured;
// fitting it into the request's idealSize is the publisher's work (it scales once, while
// converting for the encoder, where a scale here would cost a second pass).
struct CapturedVideoFrame
{
    const std::uint8_t *data = nullptr;
    QSize size;
    int stride = 0;
    std::int64_t timestampUs = 0;
};

// Interleaved signed 16-bit samples; valid only for the duration of the consumer call.
struct CapturedAudioChunk
{
    const std::int16_t *samples = nullptr;
    int frameCount = 0;
    int sampleRate = 48000;
    int channelCount = 2;
};

// Receives what a running capture produces. Called on the capture's own threads, never on
// the UI thread: implementations copy what they keep and return quickly.
class DisplayCaptureConsumer
{
public:
    virtual ~DisplayCaptureConsumer() = default;
    virtual void videoFrame(const CapturedVideoFrame &frame) = 0;
    virtual void audioChunk(const CapturedAudioChunk &chunk) = 0;
};

// A screen or window capture behind the platform's (or our own) picker.
//
// start() shows the picker and answers asynchronously with exactly one of started(),
// cancelled() or failed(). After started(), frames and sound go to the consumer until
// stop() or until the capture ends by itself (the user stopped it from the platform's
// controls, the window went away), which emits ended() once. stop() emits nothing.
// Signals arrive on the UI thread.
class DisplayCapture : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The consumer must outlive the capture or be replaced by null first.
    virtual void setConsumer(DisplayCaptureConsumer *consumer) = 0;
    virtual void start(const DisplayCaptureRequest &request) = 0;
    virtual void stop() = 0;

    // Valid after started().
    virtual bool hasVideo() const = 0;
    virtual bool hasAudio() const = 0;
    virtual DisplaySurface surface() const = 0;
    // The captured sound already leaves out everything this program plays; taking the
    // played voices out again would add them inverted.
    virtual bool leavesOutOwnSound() const { return false; }

    // How long the captured sound lags behind what the system plays, as the sound server
    // reports it now; none without sound or before the first report.
    virtual std::optional<std::chrono::microseconds> audioLatency() const { return {}; }

Q_SIGNALS:
    void started();
    void cancelled();
    void failed(const QString &reason);
    void ended();
};

// Makes the capture this desktop supports (the desktop portal where one answers, our own
// picker on X11 otherwise). Null when neither is available.
class DisplayCaptureFactory
{
public:
    virtual ~DisplayCaptureFactory() = default;
    virtual std::unique_ptr<DisplayCapture> createCapture() = 0;
};

} // namespace zarimok
