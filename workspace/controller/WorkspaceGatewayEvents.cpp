/*
 * Turns what the gateway pushes into changes of the workspace's state. Messages, new rooms and
 * presence changes are held in a batch and reach their methods as lists, so a burst causes one
 * update; the other pushes first flush that batch and are then applied singly. The state itself
 * stays in the workspace and its parts; kept here are the batch and a count of READYs, which tells
 * a first connection from a reconnection. The workspace's membership object must exist before
 * handlers() is called, since it adds its own handlers to the set.
 */
#include "WorkspaceGatewayEvents.h"

#include "ApiClient.h"
#include "LoadedCommunity.h"
#include "Membership.h"
#include "RoomHistory.h"
#include "VoiceRosters.h"
#include "WorkspaceController.h"
#include "WorkspaceLogging.h"
#include "WorkspaceRefresh.h"
#include "session/VoiceSession.h"

namespace zarimok {

namespace {

// Runs `handler` after every held event, so that it never overtakes one.
template <typename... Args>
std::function<void(Args...)> afterHeld(EventBatch *batch, std::function<void(Args...)> handler)
{
    // An empty handler stays empty. Wrapped, it would look set to whoever tests it and throw
    // std::bad_function_call when called.
    if (!handler)
        return handler;
    return [batch, handler = std::move(handler)](Args... args) {
        batch->flush();
        handler(args...);
    };
}

} // namespace

// The sinks capture `this`, so the object has to stay where it is for as long as the batch can
// deliver.
WorkspaceGatewayEvents::WorkspaceGatewayEvents(WorkspaceController *workspace)
    : m_workspace(workspace)
    , m_batch(
          EventBatch::Sinks{[this](const QList<Message> &messages) { onMessages(messages); },
                            [this](const QString &communityId, const QList<Room> &rooms) {
                                onRoomsCreated(communityId, rooms);
                            },
                            [this](const QList<PresenceEvent> &changes) { onPresence(changes); }})
{
}

GatewayHandlers WorkspaceGatewayEvents::handlers()
{
    VoiceRosters *const rosters = m_workspace->m_rosters;
    // Goes into the batch and is left out of the wrapping below, as are presence and room
    // creation: flushing before each of these would leave nothing to gather.
    GatewayHandlers handlers([this](const Message &message) { m_batch.add(MessageEvent{message}); },
                             [this](const QString &userId, const QString &username,
                                    const QString &roomId) { onTyping(userId, username, roomId); });
    handlers.onVoiceSnapshot = [rosters](const QList<VoiceState> &states) {
        rosters->replaceAll(states);
    };
    handlers.onOnlineSnapshot = [this](const QStringList &ids) { onReady(ids); };
    handlers.onPresence = [this](const QString &userId, bool online) {
        m_batch.add(PresenceEvent{userId, online});
    };
    handlers.onVoiceJoin = [this](const VoiceState &state) { onVoiceJoin(state); };
    handlers.onVoiceLeave = [rosters](const VoiceState &state) { rosters->leave(state); };
    handlers.onVoiceState = [rosters](const VoiceState &state) { rosters->update(state); };
    handlers.onVoiceMeme = [this](const QString &clipId, const QString &, const QString &) {
        onVoiceMeme(clipId);
    };
    handlers.onRoomCreate = [this](const QString &communityId, const Room &room) {
        m_batch.add(RoomCreateEvent{communityId, room});
    };
    handlers.onRoomDelete = [this](const QString &communityId, const QString &roomId) {
        onRoomDelete(communityId, roomId);
    };
    handlers.onDm = [this](const QString &conversationId, const Message &message) {
        onDm(conversationId, message);
    };
    // Has to come before the wrapping below. A handler put in after it would replace the wrapped
    // one and could run ahead of events still held.
    m_workspace->m_membership->addHandlers(handlers);
    // The push carries only a text and names no message, so the oldest send is the one taken as
    // refused.
    handlers.onError = [this](const QString &text) {
        m_workspace->m_roomComposer->refuseOldestSend();
        m_workspace->setError(text);
    };
    handlers.onMessageUpdate = [this](const Message &message, const QString &) {
        m_workspace->m_editing->applyUpdate(message);
    };
    handlers.onMessageDelete = [this](const QString &messageId, const QString &, const QString &) {
        m_workspace->m_editing->applyDelete(messageId);
    };

    // Keeps the order of arrival across both paths. If message A is held and its deletion comes
    // next, the flush inserts A first and the deletion then finds it; without the flush A would
    // appear after its own deletion. The wrappers keep a bare pointer to the batch, so they must
    // not be called once this object is gone.
    EventBatch *const batch = &m_batch;
    handlers.onTyping = afterHeld(batch, std::move(handlers.onTyping));
    handlers.onVoiceSnapshot = afterHeld(batch, std::move(handlers.onVoiceSnapshot));
    handlers.onOnlineSnapshot = afterHeld(batch, std::move(handlers.onOnlineSnapshot));
    handlers.onVoiceJoin = afterHeld(batch, std::move(handlers.onVoiceJoin));
    handlers.onVoiceLeave = afterHeld(batch, std::move(handlers.onVoiceLeave));
    handlers.onVoiceState = afterHeld(batch, std::move(handlers.onVoiceState));
    handlers.onVoiceMeme = afterHeld(batch, std::move(handlers.onVoiceMeme));
    handlers.onRoomDelete = afterHeld(batch, std::move(handlers.onRoomDelete));
    handlers.onDm = afterHeld(batch, std::move(handlers.onDm));
    handlers.onError = afterHeld(batch, std::move(handlers.onError));
    handlers.onMessageUpdate = afterHeld(batch, std::move(handlers.onMessageUpdate));
    handlers.onMessageDelete = afterHeld(batch, std::move(handlers.onMessageDelete));
    handlers.onMemberJoin = afterHeld(batch, std::move(handlers.onMemberJoin));
    handlers.onMemberUpdate = afterHeld(batch, std::move(handlers.onMemberUpdate));
    handlers.onMemberLeave = afterHeld(batch, std::move(handlers.onMemberLeave));
    handlers.onChannelDelete = afterHeld(batch, std::move(handlers.onChannelDelete));
    return handlers;
}

// The open room's arrivals are one insertion and one read mark; the others only count.
void WorkspaceGatewayEvents::onMessages(const QList<Message> &messages)
{
    WorkspaceController *const w = m_workspace;
    QList<Message> shown;
    bool othersPosted = false;
    for (const Message &message : messages) {
        const bool own = w->isOwnId(message.authorId);
        w->m_roomComposer->confirmEcho(message.channelId, message, w->m_user.id);
        // An open conversation covers the selected room without deselecting it, so the room's
        // messages then count as unread.
        const bool onScreen = message.channelId == w->m_selectedRoomId && !w->m_activeDm;
        if (!own && mentionsUser(message.content, w->m_user.username))
            onMention(message, onScreen);
        if (onScreen) {
            shown.append(message);
            othersPosted = othersPosted || !own;
        } else if (!own) {
            // The user's own messages raise no counter, even in a room that is not on screen.
            w->m_community->bumpUnread(message.channelId);
        }
    }
    if (shown.isEmpty())
        return;
    w->m_refresh->roomHistory()->arriveAll(shown);
    // One message from somebody else is enough for the read mark: a batch of one own and one
    // foreign message gives one insertion of two and one mark. Own messages alone just clear the
    // counter.
    if (othersPosted)
        w->m_refresh->markOpenRoomRead();
    else
        w->m_community->clearUnread(w->m_selectedRoomId);
}

void WorkspaceGatewayEvents::onMention(const Message &message, bool onScreen)
{
    WorkspaceController *const w = m_workspace;
    // A room on screen is seen at once, but the window may not be in front.
    const bool replaces = onScreen ? false : !w->m_mentions->mark(message.channelId);
    const Room *room = w->m_community->room(message.channelId);
    Q_EMIT w->mentionArrived(message.channelId, room ? room->name : QString(),
                             message.authorUsername, message.content, replaces);
}

void WorkspaceGatewayEvents::onTyping(const QString &userId, const QString &username,
                                      const QString &roomId)
{
    // Tested against the room selected now, so a late notice from a room the user has left is
    // dropped.
    if (roomId != m_workspace->m_selectedRoomId || m_workspace->isOwnId(userId))
        return;
    m_workspace->showTyping(userId, username);
}

// READY always ends with the online snapshot, so it marks each (re)connection.
void WorkspaceGatewayEvents::onReady(const QStringList &onlineUserIds)
{
    // Replaces the whole set instead of adding to it, which also drops those who went offline
    // while the connection was down.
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
    // The conversation comes first because it covers the room, which is fetched again when the
    // user returns to it.
    WorkspaceController *const w = m_workspace;
    WorkspaceRefresh *const refresh = w->m_refresh.get();
    if (w->m_activeDm)
        refresh->mergeDmMessages(w->m_activeDm->id);
    else if (const Room *room = w->selectedRoom(); room && !room->isVoice())
        refresh->mergeRoomMessages(room->id);
}

// A burst of comings and goings regroups the member lists once.
void WorkspaceGatewayEvents::onPresence(const QList<PresenceEvent> &changes)
{
    // Changes are applied in order to a copy, so the last one for a user wins: offline then online
    // leaves him online.
    QSet<QString> ids = m_workspace->m_onlineUserIds;
    for (const PresenceEvent &change : changes) {
        if (change.online)
            ids.insert(change.userId);
        else
            ids.remove(change.userId);
    }
    m_workspace->setOnlineUserIds(ids);
}

void WorkspaceGatewayEvents::onVoiceJoin(const VoiceState &state)
{
    WorkspaceController *const w = m_workspace;
    // connectedVoiceRoomId() is empty when no session is live. Without the isEmpty() test, a state
    // with no room would match that and play the cue.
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

void WorkspaceGatewayEvents::onRoomsCreated(const QString &communityId, const QList<Room> &rooms)
{
    WorkspaceController *const w = m_workspace;
    // Compares with the loaded detail, not the selected id, because the two differ while another
    // community loads. Views are told only if a room was really added.
    if (w->channelDetailId() == communityId && w->m_community->addRooms(rooms) > 0)
        Q_EMIT w->navigationChanged();
}

void WorkspaceGatewayEvents::onRoomDelete(const QString &communityId, const QString &roomId)
{
    WorkspaceController *const w = m_workspace;
    if (!w->hasChannelDetail() || w->channelDetailId() != communityId)
        return;
    w->m_community->removeRoom(roomId);
    Q_EMIT w->navigationChanged();
    // Chosen after the removal, so firstRoomId() cannot return the room just deleted.
    if (roomId == w->m_selectedRoomId)
        w->setSelectedRoomId(w->m_community->firstRoomId());
}

void WorkspaceGatewayEvents::onDm(const QString &conversationId, const Message &message)
{
    WorkspaceController *const w = m_workspace;
    w->m_dmComposer->confirmEcho(conversationId, message, w->m_user.id);
    if (w->activeDmId() == conversationId)
        w->m_refresh->dmHistory()->arrive(message);
    w->m_conversations->receive(conversationId, message);
    if (w->isOwnId(message.authorId))
        return;
    // Read after receive(), so the count already includes this message: 1 means nothing earlier is
    // unread, 2 means this one replaces an earlier notice. An unlisted conversation gives row -1
    // and replaces nothing.
    const qsizetype row = w->m_conversations->list()->indexOf(conversationId);
    const bool replaces = row >= 0 && w->m_conversations->list()->at(row).unreadCount > 1;
    Q_EMIT w->directMessageArrived(conversationId, message.authorUsername, message.content,
                                   replaces);
}

// Messages posted while the gateway was down were never pushed: fetch what the user is
// looking at again and merge it, so counters are right and nothing is missing or doubled.
void WorkspaceGatewayEvents::catchUpAfterReconnect()
{
    WorkspaceController *const w = m_workspace;
    WorkspaceRefresh *const refresh = w->m_refresh.get();
    qCInfo(lcWorkspace) << "Gateway reconnected; catching up on the open community and chats.";
    // Direct messages sent meanwhile count in the conversations' marks at the service.
    w->m_conversations->reload();
    if (w->m_activeDm)
        refresh->mergeDmMessages(w->m_activeDm->id);
    if (w->m_selectedChannelId.isEmpty())
        return;
    // The room is looked up when the callback runs, not now, since the user may have moved on or
    // the room may be gone by then.
    refresh->refreshDetail(w->m_selectedChannelId, {}, refresh->showFailure(), [w, refresh] {
        if (const Room *room = w->selectedRoom(); room && !room->isVoice())
            refresh->mergeRoomMessages(room->id);
    });
}

} // namespace zarimok
