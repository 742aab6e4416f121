#pragma once

#include "media/MediaRoom.h"
#include "share/DisplayCapture.h"
#include "share/ShareAudioCleaner.h"

#include <QObject>
#include <functional>
#include <memory>

namespace zarimok {

// The user's screen share in the voice session's room: the capture the user picks, its
// picture and sound published to the room, the cleaner of that sound, and stopping it all.
// Every failure to start ends quietly with `isOn` false; the reason goes to the log.
//
// Each start, stop, capture end or room teardown moves the share generation on, so that the
// steps of an earlier start find themselves stale. The session owns the share, tells it when
// the room goes, and rebuilds the tiles when it asks.
class ScreenShare : public QObject
{
    Q_OBJECT

public:
    // The session's current room, read whenever a step has to know whether its room is gone.
    using CurrentRoom = std::function<std::shared_ptr<MediaRoom>()>;

    // Without `displays` a share ends quietly, as a cancelled picker does. `volumeOf` is the
    // playback level the cleaner takes out of the captured sound; it is asked only while the
    // cleaner is refreshed, which ends with the share.
    ScreenShare(std::shared_ptr<DisplayCaptureFactory> displays, CurrentRoom currentRoom,
                ShareAudioCleaner::VolumeOf volumeOf);
    // Stops the capture of a share starting or running.
    ~ScreenShare() override;

    // The user is publishing a share.
    bool isOn() const { return m_on; }
    void setOn(bool on);

    // Stops the published share whatever the quality, else starts one in "high" or
    // "standard" quality unless one is starting. Does nothing without a local participant.
    void toggle(const std::shared_ptr<MediaRoom> &room, const QString &quality);
    // Brings the cleaner, if any, up to date with the room and the levels.
    void refreshCleaner();
    // The room is being torn down: every step under way is stale and the capture stops.
    void endWithRoom();
    // The media server ended the room: the capture and the cleaner go.
    void dropCapture();

Q_SIGNALS:
    void onChanged();
    // The share's publications changed: the tiles are out of date.
    void tilesChanged();

private:
    void start(const std::shared_ptr<MediaRoom> &room, bool high);
    void publishVideo(const std::shared_ptr<MediaRoom> &room, quint64 generation, bool high);
    void publishAudio(const std::shared_ptr<MediaRoom> &room, quint64 generation,
                      const ScreenShareOptions &options);
    void stop(const std::shared_ptr<MediaRoom> &room);
    void undo(const std::shared_ptr<MediaRoom> &room);
    void onCaptureEnded();
    // A publish that completes for an earlier start takes back what it put out: true then.
    bool takenBackWhenStale(bool stale, LocalParticipant &me, const MediaOutcome &outcome);
    void showPublished(const LocalParticipant &me);
    // Drops the capture and the cleaner; stops the capture when asked.
    void forget(bool stopCapture);
    void dropCleaner();
    // A completion bound to this share: runs `step` unless `room` is no longer current.
    MediaCallback whileRoom(const std::shared_ptr<MediaRoom> &room,
                            std::function<void(const MediaOutcome &)> step);

    std::shared_ptr<DisplayCaptureFactory> m_displays;
    CurrentRoom m_currentRoom;
    ShareAudioCleaner::VolumeOf m_volumeOf;
    bool m_on = false;
    quint64 m_generation = 0;
    std::shared_ptr<DisplayCapture> m_capture; // of the share starting or running
    std::shared_ptr<ShareAudioCleaner> m_cleaner;
};

} // namespace zarimok
