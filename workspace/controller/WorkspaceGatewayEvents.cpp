#include "WorkspaceGatewayEvents.h"

#include "ApiClient.h"
#include "LoadedCommunity.h"
#include "RoomHistory.h"
#include "VoiceRosters.h"
#include "WorkspaceController.h"
#include "WorkspaceLogging.h"
#include "WorkspaceRefresh.h"
#include "session/VoiceSession.h"

namespace zarimok {

WorkspaceGatewayEvents::WorkspaceGatewayEvents(WorkspaceController *workspace)
    : m_workspace(workspace)
{
}

GatewayHandlers WorkspaceGatewayEvents::handlers()
{
    VoiceRosters *const rosters = m_workspace->m_rosters;
    GatewayHandlers handlers([this](const Message &message) { onMessage(message); },
                             [this](const QString &userId, const QString &username,
                                    const QString &roomId) { onTyping(userId, username, roomId); });
    handlers.onVoiceSnapshot = [rosters](const QList<VoiceState> &states) {
        rosters->replaceAll(states);
    };
    handlers.onOnlineSnapshot = [this](const QStringList &ids) { onReady(ids); };
    handlers.onPresence = [this](const QString &userId, bool online) {
        onPresence(userId, online);
    };
    handlers.onVoiceJoin = [this](const VoiceState &state) { onVoiceJoin(state); };
    handlers.onVoiceLeave = [rosters](const VoiceState &state) { rosters->leave(state); };
    handlers.onVoiceState = [rosters](const VoiceState &state) { rosters->update(state); };
    handlers.onVoiceMeme = [this](const QString &clipId, const QString &, const QString &) {
        onVoiceMeme(clipId);
    };
    handlers.onRoomCreate = [this](const QString &communityId, const Room &room) {
        onRoomCreate(communityId, room);
    };
    handlers.onRoomDelete = [this](const QString &communityId, const QString &roomId) {
        onRoomDelete(communityId, roomId);
    };
    handlers.onDm = [this](const QString &conversationId, const Message &message) {
        onDm(conversationId, message);
    };
    handlers.onError = [this](const QString &text) { m_workspace->setError(text); };
    return handlers;
}

void WorkspaceGatewayEvents::onMessage(const Message &message)
{
    WorkspaceController *const w = m_workspace;
    const bool own = w->isOwnId(message.authorId);
    if (message.channelId == w->m_selectedRoomId && !w->m_activeDm) {
        w->m_refresh->roomHistory()->arrive(message);
        if (!own)
            w->m_refresh->markOpenRoomRead();
        else
            w->m_community->clearUnread(message.channelId);
        return;
    }
    if (!own)
        w->m_community->bumpUnread(message.channelId);
}

void WorkspaceGatewayEvents::onTyping(const QString &userId, const QString &username,
                                      const QString &roomId)
{
    if (roomId != m_workspace->m_selectedRoomId || m_workspace->isOwnId(userId))
        return;
    m_workspace->showTyping(userId, username);
}

// READY always ends with the online snapshot, so it marks each (re)connection.
void WorkspaceGatewayEvents::onReady(const QStringList &onlineUserIds)
{
    m_workspace->setOnlineUserIds(QSet<QString>(onlineUserIds.cbegin(), onlineUserIds.cend()));
    if (++m_readyCount > 1)
        catchUpAfterReconnect();
    else
        catchUpOnFirstReady();
}

// What was fetched before the gateway first subscribed can miss a message posted in between,
// and no push will ever bring it: merge the open chat once more. A chat opened after READY
// needs nothing.
void WorkspaceGatewayEvents::catchUpOnFirstReady()
{
    WorkspaceController *const w = m_workspace;
    WorkspaceRefresh *const refresh = w->m_refresh.get();
    if (w->m_activeDm)
        refresh->mergeDmMessages(w->m_activeDm->id);
    else if (const Room *room = w->selectedRoom(); room && !room->isVoice())
        refresh->mergeRoomMessages(room->id);
}

void WorkspaceGatewayEvents::onPresence(const QString &userId, bool online)
{
    QSet<QString> ids = m_workspace->m_onlineUserIds;
    if (online)
        ids.insert(userId);
    else
        ids.remove(userId);
    m_workspace->setOnlineUserIds(ids);
}

void WorkspaceGatewayEvents::onVoiceJoin(const VoiceState &state)
{
    WorkspaceController *const w = m_workspace;
    if (!w->isOwnId(state.userId) && !state.channelId.isEmpty() &&
        state.channelId == w->connectedVoiceRoomId())
        w->m_options.cues.playJoinCue();
    w->m_rosters->join(state);
}

// The clip plays when the service sends the meme back, for the sender too.
void WorkspaceGatewayEvents::onVoiceMeme(const QString &clipId)
{
    WorkspaceController *const w = m_workspace;
    if (w->m_voice->session() && !w->m_voice->deafened())
        w->m_options.cues.playMemeClip(clipId);
}

void WorkspaceGatewayEvents::onRoomCreate(const QString &communityId, const Room &room)
{
    WorkspaceController *const w = m_workspace;
    if (w->channelDetailId() == communityId && w->m_community->addRoom(room))
        Q_EMIT w->navigationChanged();
}

void WorkspaceGatewayEvents::onRoomDelete(const QString &communityId, const QString &roomId)
{
    WorkspaceController *const w = m_workspace;
    if (!w->hasChannelDetail() || w->channelDetailId() != communityId)
        return;
    w->m_community->removeRoom(roomId);
    Q_EMIT w->navigationChanged();
    if (roomId == w->m_selectedRoomId)
        w->setSelectedRoomId(w->m_community->firstRoomId());
}

void WorkspaceGatewayEvents::onDm(const QString &conversationId, const Message &message)
{
    if (m_workspace->activeDmId() == conversationId)
        m_workspace->m_refresh->dmHistory()->arrive(message);
}

// Messages posted while the gateway was down were never pushed: fetch what the user is
// looking at again and merge it, so counters are right and nothing is missing or doubled.
void WorkspaceGatewayEvents::catchUpAfterReconnect()
{
    WorkspaceController *const w = m_workspace;
    WorkspaceRefresh *const refresh = w->m_refresh.get();
    qCInfo(lcWorkspace) << "Gateway reconnected; catching up on the open community and chats.";
    if (w->m_activeDm)
        refresh->mergeDmMessages(w->m_activeDm->id);
    if (w->m_selectedChannelId.isEmpty())
        return;
    refresh->refreshDetail(w->m_selectedChannelId, {}, refresh->showFailure(), [w, refresh] {
        if (const Room *room = w->selectedRoom(); room && !room->isVoice())
            refresh->mergeRoomMessages(room->id);
    });
}

} // namespace zarimok
