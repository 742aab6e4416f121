#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace zarimok {

class GatewayClient;
class VoiceSession;
struct VoiceSessionInfo;

// Tells the gateway where this user is in voice, following the voice session: VOICE_JOIN and
// then VOICE_STATE after a successful join, one VOICE_STATE per later microphone or deafen
// change, VOICE_LEAVE before a leave. A session that ends in any other way (the media server
// drops it, a new join replaces it) sends VOICE_LEAVE as well, so that no client keeps this
// user in a roster he has left.
//
// The service forgets who is in voice when it restarts or when this user's connection ends,
// so the announcement is tied to the connection that carried it: at the READY of any later
// connection a session that is still connected is announced again (VOICE_JOIN, then
// VOICE_STATE with the flags of that moment). A join still under way announces itself when it
// succeeds, and a session left or ended while the gateway was down is not announced again.
class VoiceAnnouncer : public QObject
{
    Q_OBJECT

public:
    // Both outlive this object.
    VoiceAnnouncer(VoiceSession *voice, GatewayClient *gateway, QObject *parent = nullptr);

    // Joins through the voice session; a failure is handed to `failed` and announced nowhere.
    void join(const VoiceSessionInfo &info, std::function<void(const QString &)> failed);
    void leave();

private:
    void onSessionChanged();
    void onReady();
    void announceJoin();
    void announceState();

    VoiceSession *m_voice;
    GatewayClient *m_gateway;
    // The room this user is announced in; empty when none.
    QString m_announcedRoom;
    // Connections opened so far, and which of them carried the VOICE_JOIN of m_announcedRoom
    // (0: none did, the gateway was not open when it was sent).
    int m_openings = 0;
    int m_announcedOn = 0;
};

} // namespace zarimok
