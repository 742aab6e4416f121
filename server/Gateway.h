#pragma once

#include "EventRelay.h"
#include "GatewayConnection.h"
#include "PresenceRoster.h"
#include "ServiceContext.h"
#include "VoiceRoster.h"

#include <QHash>
#include <QObject>
#include <QTimer>

namespace zarimok::server {

// The realtime gateway: identifies connections, keeps presence and voice rosters, and fans
// frames out to the users concerned. With a shared database it is one of several instances:
// every frame it fans out also goes to the others, which deliver it to their own connections,
// and it clears up after an instance whose heartbeat stopped.
class Gateway : public QObject
{
    Q_OBJECT

public:
    Gateway(ServiceContext &context, Database &database, QObject *parent = nullptr);
    ~Gateway() override;

    void accept(std::unique_ptr<QWebSocket> socket);

private:
    using Frame = QJsonObject;
    void onFrame(GatewayConnection *connection, const QString &op, const Frame &frame);
    void onClosed(GatewayConnection *connection);

    // What a client may send, by its `op`: every operation but IDENTIFY needs an identified
    // connection and takes from the account's frame budget.
    using Handler = void (Gateway::*)(GatewayConnection *connection, const Frame &frame);
    struct Operation
    {
        Handler handle;
        bool needsIdentity;
    };
    static const QHash<QString, Operation> &operations();

    void identify(GatewayConnection *connection, const Frame &frame);
    void messageCreate(GatewayConnection *connection, const Frame &frame);
    void dmCreate(GatewayConnection *connection, const Frame &frame);
    void typingStart(GatewayConnection *connection, const Frame &frame);
    void voiceJoin(GatewayConnection *connection, const Frame &frame);
    void voiceLeave(GatewayConnection *connection, const Frame &frame);
    void voiceState(GatewayConnection *connection, const Frame &frame);
    void voiceMeme(GatewayConnection *connection, const Frame &frame);

    // Changes to the community (new messages through either transport, the rest through REST).
    void onMessageCreated(const Message &message, const QString &channelId);
    void onDmCreated(const QString &conversationId, const QStringList &participantIds,
                     const Message &message);
    void onMessageUpdated(const Message &message, const QString &conversationId,
                          const QStringList &recipientIds);
    void onMessageDeleted(const QString &messageId, const QString &roomId,
                          const QString &conversationId, const QStringList &recipientIds);
    void onRoomCreated(const QString &channelId, const Room &room);
    void onRoomDeleted(const QString &channelId, const Room &room, const QStringList &memberIds);
    void onMemberJoined(const QString &channelId, const QString &userId);
    void onMemberUpdated(const QString &channelId, const Member &member);
    void onMemberLeft(const QString &channelId, const QString &userId,
                      const QStringList &memberIds);
    void onChannelDeleted(const QString &channelId, const QStringList &roomIds,
                          const QStringList &memberIds);
    void onSessionRevoked(const QByteArray &tokenDigest);
    void onRelayed(const QJsonObject &event);
    void refuseSession(const QByteArray &tokenDigest);
    // Heartbeat, and the entries of instances that stopped beating.
    void tendInstances();
    void clearInstance(const QString &instanceId);

    // The room the frame's "channelId" names, when the user may use it; otherwise the ERROR is
    // sent and there is no value.
    std::optional<RoomRef> accessibleRoom(GatewayConnection *connection, const Frame &frame);
    // Ends the user's voice state, telling the members of its community.
    void endVoiceState(const QString &userId);
    // To every connection of these users, on every instance.
    void sendToUsers(const QStringList &userIds, const Frame &frame,
                     const QString &exceptUserId = {});
    void deliverHere(const QStringList &userIds, const QString &text, const QString &exceptUserId);

    ServiceContext &m_context;
    const QString m_instanceId;
    QHash<QString, QList<GatewayConnection *>> m_connectionsByUser;
    QList<GatewayConnection *> m_connections;
    PresenceRoster m_presence;
    VoiceRoster m_voice;
    InstanceRegistry m_instances;
    EventRelay m_relay;
    QTimer m_heartbeat;
    // Per instance: behind a proxy that spreads connections, an account's budget is this
    // times the number of instances it reaches.
    RateLimiter m_framesByAccount{300, 60};
};

} // namespace zarimok::server
