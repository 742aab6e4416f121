// The user's controls of the live room: microphone, deafening, sharing, levels and devices.
#include "media/CaptureConstraints.h"
#include "media/GateRule.h"
#include "prefs/VoicePrefs.h"
#include "session/RoomPicture.h"
#include "session/ScreenShare.h"
#include "session/VoiceSession.h"
#include "session/VoiceSessionLog.h"

#include <algorithm>
#include <cmath>

namespace zarimok {

namespace {

QString micToggleFailedText()
{
    return QStringLiteral("Mikrofon açılamadı");
}

std::optional<MediaDeviceKind> deviceKind(const QString &kind)
{
    if (kind == QLatin1StringView("audioinput"))
        return MediaDeviceKind::AudioInput;
    if (kind == QLatin1StringView("audiooutput"))
        return MediaDeviceKind::AudioOutput;
    return std::nullopt;
}

} // namespace

// Wraps a completion so that it runs only if the session still holds the same room. After a leave
// or a rejoin the step is dropped whole, with no failure path. The lambda's own shared_ptr keeps
// the old room alive until then, so a new room cannot take its address and pass the comparison.
MediaCallback VoiceSession::whileRoom(const std::shared_ptr<MediaRoom> &room,
                                      std::function<void(const MediaOutcome &)> step)
{
    return [this, room, step = std::move(step)](const MediaOutcome &outcome) {
        if (m_room == room)
            step(outcome);
    };
}

void VoiceSession::toggleMic()
{
    const std::shared_ptr<MediaRoom> room = m_room;
    LocalParticipant *me = room ? room->localParticipant() : nullptr;
    if (!me)
        return;
    m_cues.primeAudioOutput();
    const bool next = !m_micOn;
    const VoicePrefs prefs = loadVoicePrefs();
    // Reads m_micOn when it runs, so setMicrophoneFlag must come first; otherwise the cue would be
    // for the old state.
    auto finish = [this, room] {
        broadcastVoiceStatus(room);
        m_cues.playMicCue(m_micOn);
        rebuildTiles();
    };
    std::optional<CaptureOptions> capture;
    // Capture options are built only for switching on; switching off passes none. Building them
    // also refreshes m_gate through talkGate.
    if (next) {
        capture = captureConstraints(prefs.micId, prefs.noiseSuppression);
        capture->gate = talkGate(prefs);
    }
    me->setMicrophoneEnabled(
        next, capture, this,
        whileRoom(room, [this, room, me, next, finish](const MediaOutcome &outcome) {
            if (!outcome.ok) {
                qCWarning(lcVoiceSession) << "Mikrofon değiştirilemedi" << outcome.message;
                // A failure in either direction leaves the flag off, even when the user was
                // switching the microphone off.
                setMicrophoneFlag(false);
                setError(micToggleFailedText());
                finish();
                return;
            }
            const LocalTrackPublication *publication = me->microphonePublication();
            LocalAudioTrack *track = publication ? publication->audioTrack() : nullptr;
            // Enabling can succeed while the track itself is still muted. Only then is a second,
            // asynchronous unmute needed, and the flag waits for it; its outcome is not examined.
            if (!next || !track || !track->isMuted()) {
                setMicrophoneFlag(next);
                finish();
                return;
            }
            track->unmute(this, whileRoom(room, [this, next, finish](const MediaOutcome &) {
                              setMicrophoneFlag(next);
                              finish();
                          }));
        }));
}

void VoiceSession::toggleDeafen()
{
    const std::shared_ptr<MediaRoom> room = m_room;
    if (!room)
        return;
    m_cues.primeAudioOutput();
    // The flag has to change before applyVolumes, because playedLevel reads it to choose between
    // silence and the stored levels. The cue and the tiles wait for the broadcast.
    setDeafenFlag(!m_deafened);
    applyVolumes();
    broadcastVoiceStatus(room, [this, room] {
        // The broadcast's continuation takes no MediaOutcome, so the check whileRoom would make is
        // done by hand.
        if (m_room != room)
            return;
        m_cues.playDeafenCue(m_deafened);
        rebuildTiles();
    });
}

void VoiceSession::toggleScreen(const QString &quality)
{
    m_share->toggle(m_room, quality);
}

bool VoiceSession::screenOn() const
{
    return m_share->isOn();
}

double VoiceSession::level(const QString &key) const
{
    return storedLevel(m_volumes, key);
}

void VoiceSession::setUserVolume(const QString &key, double level)
{
    // NaN fails both comparisons in std::clamp and would come out unchanged, so it is turned away
    // before it can be stored.
    if (std::isnan(level))
        return;
    m_volumes.insert(key, std::clamp(level, 0.0, kMaxUserVolume));
    Q_EMIT volumesChanged();
    // Views and playback follow each slider step at once, while the write to the preferences is
    // deferred.
    m_volumeSave.store(m_volumes);
    applyVolumes();
    m_share->refreshCleaner();
}

void VoiceSession::setMutedForMe(const QString &key, bool muted)
{
    if (key.isEmpty() || isMutedFor(m_muted, key) == muted)
        return;
    // Only silenced keys are kept. mutedForMe() lists the object's keys, so an entry set to false
    // would still show as silenced.
    if (muted)
        m_muted.insert(key, true);
    else
        m_muted.remove(key);
    saveVoicePrefs({.muted = m_muted});
    Q_EMIT mutedForMeChanged();
    applyVolumes();
    m_share->refreshCleaner();
}

// Deafening and silencing leave the stored level alone: a key at 1.5 plays at 0 while deafened and
// at 1.5 again afterwards.
double VoiceSession::playedLevel(const QString &key) const
{
    if (m_deafened || isMutedFor(m_muted, key))
        return 0.0;
    return storedLevel(m_volumes, key);
}

// Rebuilds m_gate as well as returning it. The key state comes from m_talkKeyHeld, so reloading
// the preferences in the middle of a press keeps the gate's key held.
GateOptions VoiceSession::talkGate(const VoicePrefs &prefs)
{
    m_gate = {.pushToTalk = prefs.inputMode == InputMode::PushToTalk,
              .thresholdDbfs = gateThresholdDbfs(prefs.micSensitivity),
              .keyHeld = m_talkKeyHeld};
    return m_gate;
}

// Does nothing without a room, a publication or an audio track; m_gate keeps its values
// regardless.
void VoiceSession::applyGate()
{
    const LocalParticipant *me = m_room ? m_room->localParticipant() : nullptr;
    const LocalTrackPublication *publication = me ? me->microphonePublication() : nullptr;
    if (LocalAudioTrack *track = publication ? publication->audioTrack() : nullptr)
        track->setGate(m_gate);
}

void VoiceSession::setTalkKeyHeld(bool held)
{
    if (m_talkKeyHeld == held)
        return;
    m_talkKeyHeld = held;
    m_gate.keyHeld = held;
    applyGate();
    // The key affects speaking() only in push-to-talk mode, so other modes need no signal.
    if (m_gate.pushToTalk)
        Q_EMIT speakingChanged();
}

QStringList VoiceSession::speaking() const
{
    // The user sees their own ring the moment the key goes down, before the media server
    // has heard anything; a muted microphone sends nothing, so it shows nothing.
    const LocalParticipant *me = m_room ? m_room->localParticipant() : nullptr;
    // An identity already reported by the server is not added twice: with the user as B, [A]
    // becomes [A, B], while [B] stays [B].
    if (!me || !m_gate.pushToTalk || !m_talkKeyHeld || !m_micOn ||
        m_speaking.contains(me->identity()))
        return m_speaking;
    return m_speaking + QStringList{me->identity()};
}

void VoiceSession::switchDevice(const QString &kind, const QString &deviceId)
{
    const std::optional<MediaDeviceKind> deviceKindValue = deviceKind(kind);
    if (!deviceKindValue) {
        qCWarning(lcVoiceSession) << "unknown device kind" << kind;
        return;
    }
    // The choice is saved and remembered before the room check, so it also counts when made
    // outside a call.
    if (*deviceKindValue == MediaDeviceKind::AudioInput) {
        saveVoicePrefs({.micId = deviceId});
        m_micInUse = deviceId;
    } else {
        saveVoicePrefs({.speakerId = deviceId});
        m_speakerInUse = deviceId;
    }
    const std::shared_ptr<MediaRoom> room = m_room;
    if (!room)
        return;
    room->switchActiveDevice(*deviceKindValue, deviceId, this,
                             whileRoom(room, [this, deviceKindValue](const MediaOutcome &) {
                                 // Runs whether or not the switch succeeded, putting the stored
                                 // gate and noise suppression back on the microphone track.
                                 if (*deviceKindValue == MediaDeviceKind::AudioInput)
                                     applyMicPrefs();
                             }));
}

void VoiceSession::applyMicPrefs()
{
    const VoicePrefs prefs = loadVoicePrefs();
    m_keys->reload();
    // Called for its effect on m_gate, which applyGate then sends to the track; the order matters.
    talkGate(prefs);
    applyGate();
    Q_EMIT speakingChanged();
    const LocalParticipant *me = m_room ? m_room->localParticipant() : nullptr;
    const LocalTrackPublication *publication = me ? me->microphonePublication() : nullptr;
    if (LocalAudioTrack *track = publication ? publication->audioTrack() : nullptr)
        track->applyConstraints(processingConstraints(prefs.noiseSuppression), this,
                                &ignoreOutcome);
}

} // namespace zarimok
