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
    void announceState();

    VoiceSession *m_voice;
    GatewayClient *m_gateway;
    // The room this user is announced in; empty when none.
    QString m_announcedRoom;
};

} // namespace zarimok
