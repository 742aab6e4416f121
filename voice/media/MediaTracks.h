#pragma once

#include "media/MediaTypes.h"

#include <QString>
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
    virtual void start(MediaCallback done) = 0;
};

class RemoteAudioTrack : public MediaTrack
{
public:
    TrackKind kind() const final { return TrackKind::Audio; }
    // The track's gain in the shared mix, 0 to 1.
    virtual void setVolume(double gain) = 0;
    virtual std::unique_ptr<PlaybackSink> attach() = 0;
};

class LocalAudioTrack : public MediaTrack
{
public:
    TrackKind kind() const final { return TrackKind::Audio; }
    virtual bool isMuted() const = 0;
    virtual void unmute(MediaCallback done) = 0;
    // Changes the running capture's processing without reopening the device.
    virtual void applyConstraints(const ProcessingOptions &options, MediaCallback done) = 0;
};

class VideoTrack : public MediaTrack
{
public:
    TrackKind kind() const final { return TrackKind::Video; }
    // Owned by the track; lives as long as it.
    virtual VideoFrameSource *frameSource() = 0;
};

} // namespace zarimok
