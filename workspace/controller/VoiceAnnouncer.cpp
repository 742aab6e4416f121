/*
 * Turns voice session and gateway signals into voice messages to the gateway. m_announcedRoom is
 * the hinge: it is set once a join succeeds and emptied when the session ends or is left, and
 * while it is empty a READY announces nothing. Each opening of the connection gets a number, and
 * comparing it with the one that carried the last join tells whether to announce again.
 */
#include "VoiceAnnouncer.h"

#include "GatewayClient.h"
#include "WorkspaceLogging.h"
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
    connect(m_gateway, &GatewayClient::stateChanged, this, [this](GatewayClient::State state) {
        if (state == GatewayClient::State::Open)
            ++m_openings;
    });
    connect(m_gateway, &GatewayClient::readyReceived, this, &VoiceAnnouncer::onReady);
    // An opening that happened before the connect above sent no signal here, so it is counted by
    // hand.
    if (m_gateway->state() == GatewayClient::State::Open)
        ++m_openings;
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
        // Set before announceJoin, which reads it both for the join and for the state check.
        m_announcedRoom = roomId;
        announceJoin();
    });
}

void VoiceAnnouncer::leave()
{
    // Emptied first, so the session change that follows does not send a second leave.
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

// READY comes after the service has taken IDENTIFY, so it takes what is sent from here on.
void VoiceAnnouncer::onReady()
{
    // Joined on opening 1, a READY on opening 2 announces again, while another on 1 does not. A
    // join sent while closed stored 0, which no opening has.
    if (m_announcedRoom.isEmpty() || m_announcedOn == m_openings)
        return;
    const std::optional<VoiceSessionInfo> session = m_voice->session();
    if (!session || session->roomId != m_announcedRoom)
        return;
    qCInfo(lcWorkspace) << "Gateway connection is new; announcing the voice room again.";
    announceJoin();
}

void VoiceAnnouncer::announceJoin()
{
    m_announcedOn = m_gateway->state() == GatewayClient::State::Open ? m_openings : 0;
    m_gateway->voiceJoin(m_announcedRoom);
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
