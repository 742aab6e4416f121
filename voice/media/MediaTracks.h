#pragma once

#include "media/MediaTypes.h"

#include <QString>
#include <cstdint>
#include <memory>

namespace zarimok {

class VideoFrameSource;

// Tracks as the SDK gives them. The room owns every track; a pointer stays valid until
// the event that removes its track (unsubscribed, unpublished, participant gone,
// disconnected) has been delivered.
class MediaTrack
{
public:
    virtual ~MediaTrack() = default;
    virtual QString sid() const = 0;
    virtual TrackKind kind() const = 0;
};

// Feeds one remote audio track into the room's shared mix while it exists; it makes no
// sound of its own. Destroying it takes the track out of the mix.
class PlaybackSink
{
public:
    virtual ~PlaybackSink() = default;
    virtual void start(QObject *context, MediaCallback done) = 0;
};

// What this client played of one remote audio track, for taking it back out of a capture
// of the system's sound. Positions count the mono 48 kHz samples the room's output has
// played, the same clock for every track of the room; the newest second or so is held.
// Read from any thread; destroying it stops the copy.
class PlayedAudio
{
public:
    static constexpr int kSampleRate = 48000;

    virtual ~PlayedAudio() = default;
    // The position just after the newest sample played.
    virtual std::int64_t end() const = 0;
    // The samples at [from, from + count) as they went into the mix, before its gain;
    // silence where the track played nothing or the span is no longer held.
    virtual void read(std::int64_t from, std::int16_t *out, std::size_t count) const = 0;
};

class RemoteAudioTrack : public MediaTrack
{
public:
    TrackKind kind() const final { return TrackKind::Audio; }
    // The track's gain in the shared mix, 0 to 2 (above 1 louder than received).
    virtual void setVolume(double gain) = 0;
    virtual std::unique_ptr<PlaybackSink> attach() = 0;
    // Null when the track cannot be copied now.
    virtual std::unique_ptr<PlayedAudio> clonePlayed() = 0;
};

// Rewrites a screen share's sound before it is sent.
class ShareAudioProcessor
{
public:
    virtual ~ShareAudioProcessor() = default;
    // Runs on the capture's audio thread with interleaved 16-bit samples, changed in place.
    virtual void process(std::int16_t *samples, int frameCount, int channelCount,
                         int sampleRate) = 0;
};

class LocalAudioTrack : public MediaTrack
{
public:
    TrackKind kind() const final { return TrackKind::Audio; }
    virtual bool isMuted() const = 0;
    virtual void unmute(QObject *context, MediaCallback done) = 0;
    // Changes the running capture's processing without reopening the device.
    virtual void applyConstraints(const ProcessingOptions &options, QObject *context,
                                  MediaCallback done) = 0;
    // Takes effect with the next captured frame; the track stays published throughout.
    virtual void setGate(const GateOptions &gate) = 0;
};

class VideoTrack : public MediaTrack
{
public:
    TrackKind kind() const final { return TrackKind::Video; }
    // Owned by the track; lives as long as it.
    virtual VideoFrameSource *frameSource() = 0;
};

} // namespace zarimok
