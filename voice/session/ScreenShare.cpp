/*
 * Takes a screen share from the picker to the room and back. A start runs through signals and
 * callbacks: the capture reports started, the picture is published, then the sound if there is
 * any, and showPublished() reports the result. m_capture marks a share starting or running, and
 * m_generation tells a late callback that its start has been overtaken. Steps tied to a room go
 * through whileRoom(), which drops them once another room is current.
 */
#include "session/ScreenShare.h"

#include "session/ShareQuality.h"
#include "session/VoiceSessionLog.h"
#include "share/ShareAudioCleaner.h"

namespace zarimok {

ScreenShare::ScreenShare(std::shared_ptr<DisplayCaptureFactory> displays, CurrentRoom currentRoom,
                         ShareAudioCleaner::VolumeOf volumeOf)
    : m_displays(std::move(displays))
    , m_currentRoom(std::move(currentRoom))
    , m_volumeOf(std::move(volumeOf))
{
}

ScreenShare::~ScreenShare()
{
    forget(true);
}

void ScreenShare::toggle(const std::shared_ptr<MediaRoom> &room, const QString &quality)
{
    LocalParticipant *me = room ? room->localParticipant() : nullptr;
    if (!me)
        return;
    // The room says whether a share is out. A capture without one is still starting, and a second
    // toggle then neither restarts nor cancels it.
    if (me->isScreenShareEnabled())
        stop(room);
    else if (m_capture)
        qCInfo(lcVoiceSession) << "a screen share is already starting";
    else
        start(room, isHighShareQuality(quality));
}

void ScreenShare::setOn(bool on)
{
    // exchange() gives back the former value, so only a real change is signalled.
    if (std::exchange(m_on, on) != on)
        Q_EMIT onChanged();
}

void ScreenShare::refreshCleaner()
{
    if (m_cleaner)
        m_cleaner->refresh();
}

void ScreenShare::endWithRoom()
{
    // isOn() is left alone here; the session's teardown resets it.
    ++m_generation;
    forget(true);
}

void ScreenShare::dropCapture()
{
    forget(true);
}

MediaCallback ScreenShare::whileRoom(const std::shared_ptr<MediaRoom> &room,
                                     std::function<void(const MediaOutcome &)> step)
{
    return [this, room, step = std::move(step)](const MediaOutcome &outcome) {
        // A dropped step has nothing to take back, since leaving a room unpublishes what was in
        // it.
        if (m_currentRoom() == room)
            step(outcome);
    };
}

void ScreenShare::start(const std::shared_ptr<MediaRoom> &room, bool high)
{
    std::shared_ptr<DisplayCapture> capture =
        m_displays ? std::shared_ptr<DisplayCapture>(m_displays->createCapture()) : nullptr;
    if (!capture) {
        qCInfo(lcVoiceSession) << "no screen capture on this desktop";
        setOn(false);
        return;
    }
    // Each start gets its own number, which its callbacks carry and compare with m_generation when
    // they finish.
    const quint64 generation = ++m_generation;
    m_capture = capture;
    // The connections go with forget(), so none of these runs for a stale share.
    connect(capture.get(), &DisplayCapture::started, this,
            [this, room, generation, high] { publishVideo(room, generation, high); });
    connect(capture.get(), &DisplayCapture::cancelled, this, [this] {
        qCInfo(lcVoiceSession) << "screen share cancelled";
        forget(false);
        setOn(false);
    });
    connect(capture.get(), &DisplayCapture::failed, this, [this](const QString &reason) {
        qCWarning(lcVoiceSession) << "screen capture failed" << reason;
        forget(false);
        setOn(false);
    });
    connect(capture.get(), &DisplayCapture::ended, this, &ScreenShare::onCaptureEnded);
    // Last, so that a signal sent from within start() already finds its connections and m_capture.
    capture->start(shareCaptureRequest(high));
}

void ScreenShare::publishVideo(const std::shared_ptr<MediaRoom> &room, quint64 generation,
                               bool high)
{
    const std::shared_ptr<DisplayCapture> capture = m_capture;
    LocalParticipant *me = room->localParticipant();
    // Nothing is published yet, so ending the capture is enough.
    if (!capture->hasVideo() || !me) {
        qCInfo(lcVoiceSession) << "the capture has no picture";
        forget(true);
        setOn(false);
        return;
    }
    const ScreenShareOptions options = sharePublishOptions(high);
    const auto published = [this, room, me, generation, options](const MediaOutcome &outcome) {
        // dropCapture() leaves m_generation as it is, so a missing capture is checked as well; the
        // code below needs m_capture.
        if (takenBackWhenStale(generation != m_generation || !m_capture, *me, outcome))
            return;
        if (!outcome.ok) {
            qCWarning(lcVoiceSession) << "screen share not published" << outcome.message;
            forget(false);
            setOn(false);
            return;
        }
        if (m_capture->hasAudio())
            publishAudio(room, generation, options);
        else
            showPublished(*me);
    };
    me->publishScreenShareVideo(capture, options, this, whileRoom(room, published));
}

void ScreenShare::publishAudio(const std::shared_ptr<MediaRoom> &room, quint64 generation,
                               const ScreenShareOptions &options)
{
    LocalParticipant *me = room->localParticipant();
    // A tab's sound holds none of this client's playback, nor does a capture that leaves
    // this program's sound out; the rest of the system's sound does.
    if (m_capture->surface() != DisplaySurface::Browser && !m_capture->leavesOutOwnSound())
        m_cleaner = std::make_shared<ShareAudioCleaner>(room, m_volumeOf);
    const auto published = [this, room, me, generation](const MediaOutcome &outcome) {
        if (takenBackWhenStale(generation != m_generation, *me, outcome))
            return;
        if (!outcome.ok) {
            qCWarning(lcVoiceSession) << "screen share sound not published" << outcome.message;
            // The picture does not stay out alone when its sound fails: the whole share is undone.
            undo(room);
            return;
        }
        showPublished(*me);
    };
    me->publishScreenShareAudio(options, m_cleaner, this, whileRoom(room, published));
}

bool ScreenShare::takenBackWhenStale(bool stale, LocalParticipant &me, const MediaOutcome &outcome)
{
    // True tells the caller to go no further. A stale publish that failed left nothing to take
    // back.
    if (!stale)
        return false;
    // Stopped or ended while it went out: it must not stay published.
    if (outcome.ok)
        me.setScreenShareEnabled(false, this, &ignoreOutcome);
    return true;
}

void ScreenShare::showPublished(const LocalParticipant &me)
{
    // The room's own view of the share counts here, not just the successful publish.
    setOn(me.isScreenShareEnabled());
    Q_EMIT tilesChanged();
}

void ScreenShare::undo(const std::shared_ptr<MediaRoom> &room)
{
    ++m_generation;
    forget(false);
    setOn(false);
    // The picture went out already: take it back, which also stops the capture.
    room->localParticipant()->setScreenShareEnabled(
        false, this, whileRoom(room, [this](const MediaOutcome &) { Q_EMIT tilesChanged(); }));
}

void ScreenShare::stop(const std::shared_ptr<MediaRoom> &room)
{
    // A publish still under way becomes stale at once, while the capture and isOn() stay as they
    // are until the room confirms. If stopping fails, both remain.
    ++m_generation;
    dropCleaner();
    const auto stopped = [this](const MediaOutcome &outcome) {
        if (!outcome.ok) {
            qCWarning(lcVoiceSession) << "screen share not stopped" << outcome.message;
            return;
        }
        forget(false);
        setOn(false);
        Q_EMIT tilesChanged();
    };
    room->localParticipant()->setScreenShareEnabled(false, this, whileRoom(room, stopped));
}

void ScreenShare::onCaptureEnded()
{
    const std::shared_ptr<MediaRoom> room = m_currentRoom();
    if (!room)
        return;
    qCInfo(lcVoiceSession) << "the screen capture ended";
    // If the picture is still going out, isScreenShareEnabled() may be false below; the raised
    // generation then has the publish taken back when it completes.
    ++m_generation;
    forget(false);
    LocalParticipant *me = room->localParticipant();
    if (me && me->isScreenShareEnabled())
        me->setScreenShareEnabled(false, this, &ignoreOutcome);
    setOn(false);
    Q_EMIT tilesChanged();
}

void ScreenShare::forget(bool stopCapture)
{
    dropCleaner();
    if (const std::shared_ptr<DisplayCapture> capture = std::exchange(m_capture, nullptr)) {
        // Disconnected before stop(), so that a signal it causes does not come back into
        // onCaptureEnded().
        disconnect(capture.get(), nullptr, this, nullptr);
        if (stopCapture)
            capture->stop();
    }
}

void ScreenShare::dropCleaner()
{
    if (m_cleaner) {
        // The publish call was given this shared pointer too, so dropping ours may not be the end
        // of the cleaner; hence the explicit destroy().
        m_cleaner->destroy();
        m_cleaner.reset();
    }
}

} // namespace zarimok
