#pragma once

#include "EventBatch.h"
#include "GatewayHandlers.h"

#include <QString>

namespace zarimok {

class WorkspaceController;

// What each event pushed by the gateway does to the workspace: messages and unread counters,
// the typing line, presence, voice rosters and their sounds, rooms added and removed, direct
// messages, errors, and the catching up after a reconnect.
//
// Every handler reads the workspace's state when its event is applied, never a copy taken when
// the connection opened. Messages, new rooms and presence are applied once per frame, every
// event in arrival order.
class WorkspaceGatewayEvents
{
public:
    // Changes `workspace` through its state setters; it owns this object.
    explicit WorkspaceGatewayEvents(WorkspaceController *workspace);

    // The callbacks for the workspace's gateway client; they must not outlive this object.
    GatewayHandlers handlers();

private:
    void onMessages(const QList<Message> &messages);
    // Someone else's message names the user; `onScreen` when its room is open.
    void onMention(const Message &message, bool onScreen);
    void onTyping(const QString &userId, const QString &username, const QString &roomId);
    void onReady(const QStringList &onlineUserIds);
    void onPresence(const QList<PresenceEvent> &changes);
    void onVoiceJoin(const VoiceState &state);
    void onVoiceMeme(const QString &clipId);
    void onRoomsCreated(const QString &communityId, const QList<Room> &rooms);
    void onRoomDelete(const QString &communityId, const QString &roomId);
    void onDm(const QString &conversationId, const Message &message);
    void catchUpAfterReconnect();
    void catchUpOnFirstReady();

    WorkspaceController *const m_workspace;
    // READY frames seen: every one after the first is a reconnect.
    int m_readyCount = 0;
    // Messages, new rooms and presence, applied once per frame.
    EventBatch m_batch;
};

} // namespace zarimok
