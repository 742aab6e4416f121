// How the session shows a media connection that went and gets back into the room: the
// SDK's own reconnect first, then fresh joins on the rejoin schedule, then Lost.
#include "session/ScreenShare.h"
#include "session/VoiceSession.h"
#include "session/VoiceSessionLog.h"

namespace zarimok {

void VoiceSession::onConnectionState(MediaConnectionState state)
{
    if (state == MediaConnectionState::Reconnecting && m_state == State::Connected) {
        qCInfo(lcVoiceSession) << "the media connection went; the SDK tries to resume it";
        holdTilesForReconnect();
        setState(State::Reconnecting);
        setQuality(Quality::NoSignal);
    } else if (state == MediaConnectionState::Connected && m_state == State::Reconnecting &&
               !m_rejoins.isOpen()) {
        qCInfo(lcVoiceSession) << "the SDK got the media connection back";
        setState(State::Connected);
        setQuality(Quality::Excellent);
        rebuildTiles();
        // What the others knew of this user may have gone with the connection.
        broadcastVoiceStatus(m_room);
    }
}

// The others stay where they were, greyed, and nobody shows as speaking: the user sees that
// the call is not live without losing who was in it.
void VoiceSession::holdTilesForReconnect()
{
    QList<ParticipantTile> held = m_tiles->tiles();
    for (ParticipantTile &tile : held)
        tile.stale = !tile.local;
    m_tiles->setTiles(held);
    setSpeaking({});
}

void VoiceSession::rejoinLater()
{
    m_rejoins.scheduleNext([this] { rejoin(); });
}

void VoiceSession::giveUpRejoining()
{
    qCWarning(lcVoiceSession) << "the media connection did not come back within"
                              << RejoinSchedule::giveUpAfter.count() << "ms";
    releaseRoom();
    setSession(std::nullopt);
    m_tiles->setTiles({});
    setSpeaking({});
    m_share->setOn(false);
    setState(State::Lost);
}

QString VoiceSession::statusText() const
{
    switch (m_state) {
    case State::Joining:
        return QStringLiteral("Bağlanıyor...");
    case State::Connected:
        return QStringLiteral("Voice Connected");
    case State::Reconnecting:
        return QStringLiteral("Yeniden bağlanılıyor...");
    case State::Lost:
        return QStringLiteral("Ses bağlantısı koptu");
    case State::Idle:
    case State::Dropped:
        break;
    }
    return {};
}

QString VoiceSession::qualityText() const
{
    switch (m_quality) {
    case Quality::Excellent:
        return QStringLiteral("Bağlantı kalitesi: mükemmel");
    case Quality::Good:
        return QStringLiteral("Bağlantı kalitesi: iyi");
    case Quality::Poor:
        return QStringLiteral("Bağlantı kalitesi: zayıf");
    case Quality::NoSignal:
        break;
    }
    return QStringLiteral("Bağlantı yok");
}

} // namespace zarimok
