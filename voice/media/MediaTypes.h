#pragma once

#include <QSize>
#include <QString>
#include <functional>

class QObject;

namespace zarimok {

// The values that cross the media layer: what a room is asked to do and how it answers.

enum class TrackKind { Audio, Video };

enum class TrackSource { Unknown, Camera, Microphone, ScreenShare, ScreenShareAudio };

enum class VideoQuality { Low, Medium, High };

enum class MediaDeviceKind { AudioInput, AudioOutput };

// The room's link to the media server as the SDK reports it. Reconnecting covers the SDK's
// own attempts to resume or restart the session; Disconnected means it has given up.
enum class MediaConnectionState { Connected, Reconnecting, Disconnected };

// How well a participant's media gets through, as the media server rates it.
enum class ConnectionQuality { Excellent, Good, Poor, Lost };

// Why the SDK ended a room. The connection kinds (the signalling closed, a timeout, media
// that never flowed, the server going down) are worth joining again for; the others are a
// decision somebody made.
enum class DisconnectReason {
    Unknown,
    ClientInitiated,
    DuplicateIdentity, // the same user joined the room from elsewhere
    ParticipantRemoved,
    RoomClosed,
    ServerShutdown,
    ConnectionLost,
};

// How an asynchronous media call ended. A failure may carry the SDK's message; it is
// empty when the SDK gave none.
struct MediaOutcome
{
    bool ok = true;
    QString message;

    static MediaOutcome success() { return {}; }
    static MediaOutcome failure(QString message) { return {false, std::move(message)}; }
};

// Every asynchronous media call takes a context object and a completion. The completion
// runs at most once, on the UI thread and never from inside the call itself, and never once
// its context has been destroyed: a caller passes itself as the context and may capture
// `this` freely. While the context lives it runs exactly once, also when the room is
// disconnected meanwhile (the pending call then fails), so callers keep the room alive by
// capturing it and check which room is current themselves.
using MediaCallback = std::function<void(const MediaOutcome &)>;

// `done` as it is kept until the call completes: it does nothing once `context` is gone.
// Implementations of the media layer wrap each completion with it where the call enters.
MediaCallback boundTo(QObject *context, MediaCallback done);

// The completion of a call whose outcome changes nothing.
inline void ignoreOutcome(const MediaOutcome &) {}

// The microphone's processing switches. Voice isolation is left out: the capture
// pipeline has no such stage.
struct ProcessingOptions
{
    bool echoCancellation = true;
    bool noiseSuppression = true;
    bool autoGainControl = true;

    friend bool operator==(const ProcessingOptions &, const ProcessingOptions &) = default;
};

// When the microphone's sound is sent; while the gate is closed the track carries silence.
struct GateOptions
{
    // Sent while the talk key is held (and shortly after), instead of by level.
    bool pushToTalk = false;
    // Voice activity: the level over 20 ms, in dBFS, that the microphone must pass.
    double thresholdDbfs = -44.0;
    bool keyHeld = false;

    friend bool operator==(const GateOptions &, const GateOptions &) = default;
};

// How the microphone is opened: `deviceId` empty means the system default.
struct CaptureOptions
{
    QString deviceId;
    int channelCount = 1;
    ProcessingOptions processing;
    GateOptions gate;

    friend bool operator==(const CaptureOptions &, const CaptureOptions &) = default;
};

// How the local microphone track is published.
struct AudioPublishOptions
{
    int maxBitrate = 96000; // the music high quality preset
    bool dtx = true;
    bool red = true;

    friend bool operator==(const AudioPublishOptions &, const AudioPublishOptions &) = default;
};

struct RoomOptions
{
    bool adaptiveStream = true;
    bool dynacast = true;
    // Every remote audio track plays through one shared mix at a gain per track.
    bool webAudioMix = true;
    CaptureOptions audioCaptureDefaults;
    AudioPublishOptions publishDefaults;
};

// How a screen share goes out: one layer that keeps its sharpness, and its sound in stereo
// exactly as captured.
struct ScreenShareOptions
{
    // A larger picture is scaled down to fit, keeping its shape.
    QSize videoMaxSize{1280, 720};
    int videoMaxBitrate = 2500000;
    int videoMaxFramerate = 30;
    bool simulcast = false;
    // When bandwidth runs short the picture keeps its resolution and loses frames.
    QString contentHint = QStringLiteral("detail");
    int audioMaxBitrate = 128000; // the music high quality stereo preset
    int audioChannelCount = 2;
    bool dtx = false;
    bool red = true;

    friend bool operator==(const ScreenShareOptions &, const ScreenShareOptions &) = default;
};

struct DataPublishOptions
{
    bool reliable = true;
};

} // namespace zarimok
