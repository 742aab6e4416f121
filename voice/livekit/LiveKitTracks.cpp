/*
 * Connects the media interfaces' audio tracks to tracks the SDK knows by handle. A remote track
 * keeps the gain and a plain pointer to its current sink, and the sink points back; detach clears
 * both ends, so either may be destroyed first. The sink opens its stream only at start, which is
 * why the gain lives in the track. The local track mutes with a request answered on the spot and
 * passes its processing settings to VoiceAudio. Results reach callers through deliverLater.
 */
#include "LiveKitTracks.h"

#include "FfiClient.h"
#include "LiveKitLogging.h"
#include "PlayedHistory.h"
#include "RemoteAudioStream.h"
#include "VoiceAudio.h"
#include "VoiceGate.h"

#include <QCoreApplication>
#include <algorithm>

namespace zarimok::livekit {

void deliverLater(MediaCallback done, MediaOutcome outcome)
{
    if (!done)
        return;
    // Queued on qApp, so the callback runs from the application's event loop after the caller has
    // returned, even when the result is already known.
    QMetaObject::invokeMethod(
        qApp, [done = std::move(done), outcome] { done(outcome); }, Qt::QueuedConnection);
}

LiveKitRemoteAudioTrack::LiveKitRemoteAudioTrack(FfiClient *client, VoiceAudio *audio,
                                                 uint64_t handle, QString sid)
    : m_client(client)
    , m_audio(audio)
    , m_handle(handle)
    , m_sid(std::move(sid))
{
}

LiveKitRemoteAudioTrack::~LiveKitRemoteAudioTrack()
{
    // The sink closes its stream while the track handle is still held. It may live on: its start
    // then fails and its destructor finds nothing left to detach.
    if (m_sink)
        m_sink->detach();
    m_client->dropHandle(m_handle);
}

void LiveKitRemoteAudioTrack::setVolume(double gain)
{
    // Up to twice as loud as received: a quiet participant can be raised above 100 %.
    m_gain = float(std::clamp(gain, 0.0, 2.0));
    // Without a sink the gain waits in m_gain until start applies it. A request for 3.0 is kept as
    // 2.0, a negative one as 0.
    if (m_sink)
        m_sink->setGain(m_gain);
}

std::unique_ptr<PlaybackSink> LiveKitRemoteAudioTrack::attach()
{
    return std::make_unique<LiveKitPlaybackSink>(this);
}

std::unique_ptr<PlayedAudio> LiveKitRemoteAudioTrack::clonePlayed()
{
    // Each link may be missing: no sink, a sink not yet started, or a stream the SDK refused,
    // which has no history.
    RemoteAudioStream *stream = m_sink ? m_sink->stream() : nullptr;
    std::shared_ptr<const PlayedHistory> played = stream ? stream->played() : nullptr;
    if (!played)
        return nullptr;
    // The reader shares ownership of the history, so it stays readable after the stream closes.
    return std::make_unique<PlayedHistoryReader>(std::move(played));
}

LiveKitPlaybackSink::LiveKitPlaybackSink(LiveKitRemoteAudioTrack *track)
    : m_track(track)
{
    // One sink plays a track: a newer one takes over from an older one.
    if (m_track->m_sink)
        m_track->m_sink->detach();
    m_track->m_sink = this;
}

LiveKitPlaybackSink::~LiveKitPlaybackSink()
{
    detach();
}

void LiveKitPlaybackSink::detach()
{
    // May run twice, first from the track or a newer sink and then from the destructor; the second
    // run changes nothing.
    m_stream.reset();
    if (m_track && m_track->m_sink == this)
        m_track->m_sink = nullptr;
    m_track = nullptr;
}

void LiveKitPlaybackSink::start(QObject *context, MediaCallback done)
{
    done = boundTo(context, std::move(done));
    if (!m_track) {
        deliverLater(std::move(done), MediaOutcome::failure(QStringLiteral("track is gone")));
        return;
    }
    // Starting again keeps the existing stream. A new one begins at gain 1.0, so the track's gain
    // is set at once.
    if (!m_stream) {
        m_stream = std::make_unique<RemoteAudioStream>(m_track->m_audio, m_track->m_handle);
        m_stream->setGain(m_track->m_gain);
    }
    deliverLater(std::move(done), m_stream->isOpen()
                                      ? MediaOutcome::success()
                                      : MediaOutcome::failure(m_track->m_client->lastSdkError()));
}

void LiveKitPlaybackSink::setGain(float gain)
{
    if (m_stream)
        m_stream->setGain(gain);
}

LiveKitLocalAudioTrack::LiveKitLocalAudioTrack(FfiClient *client, VoiceAudio *audio,
                                               uint64_t handle)
    : m_client(client)
    , m_audio(audio)
    , m_handle(handle)
{
}

LiveKitLocalAudioTrack::~LiveKitLocalAudioTrack()
{
    m_client->dropHandle(m_handle);
}

bool LiveKitLocalAudioTrack::setMuted(bool muted)
{
    proto::FfiRequest request;
    request.mutable_local_track_mute()->set_track_handle(m_handle);
    request.mutable_local_track_mute()->set_mute(muted);
    const auto response = m_client->request(request);
    if (!response || !response->has_local_track_mute())
        return false;
    // The SDK's answer is stored, not the wish. When the request fails, m_muted keeps its former
    // value.
    m_muted = response->local_track_mute().muted();
    return m_muted == muted;
}

void LiveKitLocalAudioTrack::unmute(QObject *context, MediaCallback done)
{
    deliverLater(boundTo(context, std::move(done)),
                 setMuted(false) ? MediaOutcome::success()
                                 : MediaOutcome::failure(m_client->lastSdkError()));
}

void LiveKitLocalAudioTrack::applyConstraints(const ProcessingOptions &options, QObject *context,
                                              MediaCallback done)
{
    // Echo cancellation and gain control are always on in our processing module.
    m_audio->setNoiseSuppression(options.noiseSuppression);
    deliverLater(boundTo(context, std::move(done)), MediaOutcome::success());
}

void LiveKitLocalAudioTrack::setGate(const GateOptions &gate)
{
    m_audio->gate().configure(gate);
}

} // namespace zarimok::livekit
