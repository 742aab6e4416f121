#include "VoiceAnnouncer.h"

#include "GatewayClient.h"
#include "session/VoiceSession.h"

namespace zarimok {

VoiceAnnouncer::VoiceAnnouncer(VoiceSession *voice, GatewayClient *gateway, QObject *parent)
    : QObject(parent)
    , m_voice(voice)
    , m_gateway(gateway)
{
    connect(m_voice, &VoiceSession::sessionChanged, this, &VoiceAnnouncer::onSessionChanged);
    connect(m_voice, &VoiceSession::micOnChanged, this, &VoiceAnnouncer::announceState);
    connect(m_voice, &VoiceSession::deafenedChanged, this, &VoiceAnnouncer::announceState);
}

void VoiceAnnouncer::join(const VoiceSessionInfo &info, std::function<void(const QString &)> failed)
{
    const QString roomId = info.roomId;
    m_voice->join(info, [this, roomId, failed](const VoiceSession::JoinResult &result) {
        // A newer join has taken over; it answers for itself.
        if (result.superseded)
            return;
        if (result.error) {
            failed(*result.error);
            return;
        }
        m_announcedRoom = roomId;
        m_gateway->voiceJoin(roomId);
        announceState();
    });
}

void VoiceAnnouncer::leave()
{
    m_announcedRoom.clear();
    m_gateway->voiceLeave();
    m_voice->leave();
}

void VoiceAnnouncer::onSessionChanged()
{
    if (!m_voice->session() && !m_announcedRoom.isEmpty()) {
        m_announcedRoom.clear();
        m_gateway->voiceLeave();
        return;
    }
    announceState();
}

// Only for the session this user is announced in: the flags a join starts with go out after
// its VOICE_JOIN.
void VoiceAnnouncer::announceState()
{
    const std::optional<VoiceSessionInfo> session = m_voice->session();
    if (session && session->roomId == m_announcedRoom)
        m_gateway->voiceState(m_voice->micOn(), m_voice->deafened());
}

} // namespace zarimok
