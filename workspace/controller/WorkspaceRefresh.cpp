#include "WorkspaceRefresh.h"

#include "ApiClient.h"
#include "LoadedCommunity.h"
#include "WorkspaceController.h"

#include <QSet>

namespace zarimok {

namespace {

// The service's page, then what the gateway brought for the same room that the page does
// not list yet: a push that overtook the page's reply must not be lost with the list it
// joined (which may still hold the room shown before).
QList<Message> withLiveArrivals(const QList<Message> &page, const QList<Message> &shown,
                                const QString &roomId)
{
    QList<Message> merged = page;
    QSet<QString> listed;
    for (const Message &message : page)
        listed.insert(message.id);
    for (const Message &message : shown) {
        if (message.channelId == roomId && !listed.contains(message.id))
            merged.append(message);
    }
    return merged;
}

// The one rule for a late reply: asked for a selection the user has left, it changes nothing
// and its task ends as done. Otherwise a failure ends the task, and a value is stored first.
template <typename T>
ApiCallback<T> unlessLate(std::function<bool()> late, BusyFinish done,
                          std::function<void(const T &)> store)
{
    return [late = std::move(late), done = std::move(done),
            store = std::move(store)](const ApiResult<T> &reply) {
        if (late()) {
            done(std::nullopt);
            return;
        }
        if (!reply) {
            done(reply.failure());
            return;
        }
        store(reply.value());
        done(std::nullopt);
    };
}

} // namespace

WorkspaceRefresh::WorkspaceRefresh(WorkspaceController *workspace)
    : m_workspace(workspace)
{
}

BusyFinish WorkspaceRefresh::showFailure() const
{
    return [workspace = m_workspace](const std::optional<ApiFailure> &failure) {
        if (failure)
            workspace->setError(errorText(*failure));
    };
}

void WorkspaceRefresh::loadChannels()
{
    const BusyFinish show = showFailure();
    refreshChannels({}, [show, workspace = m_workspace](const std::optional<ApiFailure> &failure) {
        show(failure);
        workspace->setChannelsLoaded();
    });
}

void WorkspaceRefresh::refreshChannels(const ChannelChoice &choice, const BusyFinish &done)
{
    WorkspaceController *const w = m_workspace;
    const int asked = ++m_channelListsAsked;
    w->m_api->listChannels(
        w->m_token, w,
        unlessLate<QList<ChannelSummary>>(
            // The list shown was asked for later, so it already holds what this one lacks.
            [this, asked] { return asked < m_channelListShown; }, done,
            [this, w, asked, choice](const QList<ChannelSummary> &channels) {
                m_channelListShown = asked;
                w->setChannels(channels);
                if (!choice.preferredId.isEmpty())
                    w->setSelectedChannelId(choice.preferredId);
                else if (!choice.keepSelection || w->m_selectedChannelId.isEmpty())
                    w->setSelectedChannelId(channels.isEmpty() ? QString() : channels.first().id);
            }));
}

void WorkspaceRefresh::loadDetail()
{
    WorkspaceController *const w = m_workspace;
    if (w->m_selectedChannelId.isEmpty()) {
        w->clearDetail();
        w->setSelectedRoomId({});
        w->m_messages->clear();
        return;
    }
    refreshDetail(w->m_selectedChannelId, {}, showFailure());
}

void WorkspaceRefresh::refreshDetail(const QString &channelId, const QString &preferredRoomId,
                                     const BusyFinish &done, const std::function<void()> &stored)
{
    WorkspaceController *const w = m_workspace;
    w->m_api->getChannel(w->m_token, channelId, w,
                         unlessLate<ChannelDetail>(
                             // Its rooms would show under the newer community's name.
                             [w, channelId] { return channelId != w->m_selectedChannelId; }, done,
                             [w, preferredRoomId, stored](const ChannelDetail &detail) {
                                 w->setDetail(detail);
                                 if (!preferredRoomId.isEmpty())
                                     w->setSelectedRoomId(preferredRoomId);
                                 else if (!w->selectedRoom())
                                     w->setSelectedRoomId(w->m_community->firstRoomId());
                                 if (stored)
                                     stored();
                             }));
}

void WorkspaceRefresh::loadMessagesWhenTriggered()
{
    WorkspaceController *const w = m_workspace;
    const Room *room = w->selectedRoom();
    MessagesTrigger trigger{w->m_selectedRoomId,
                            room ? std::optional<QString>(room->kind) : std::nullopt};
    if (trigger == m_messagesTrigger)
        return;
    m_messagesTrigger = trigger;

    if (w->m_selectedRoomId.isEmpty() || (room && room->isVoice())) {
        w->m_messages->clear();
        return;
    }
    if (!room)
        return;
    const QString roomId = w->m_selectedRoomId;
    w->m_api->listMessages(w->m_token, roomId, w,
                           unlessLate<QList<Message>>(
                               // Its messages would show under the newer room's name.
                               [w, roomId] { return roomId != w->m_selectedRoomId; }, showFailure(),
                               [w, roomId](const QList<Message> &messages) {
                                   w->m_messages->replaceAll(
                                       withLiveArrivals(messages, w->m_messages->rows(), roomId));
                                   w->m_community->clearUnread(roomId);
                               }));
}

void WorkspaceRefresh::mergeRoomMessages(const QString &roomId)
{
    WorkspaceController *const w = m_workspace;
    w->m_api->listMessages(
        w->m_token, roomId, w,
        unlessLate<QList<Message>>(
            [w, roomId] { return roomId != w->m_selectedRoomId; }, showFailure(),
            [w, roomId](const QList<Message> &fetched) {
                bool othersArrived = false;
                for (const Message &message : fetched) {
                    if (!w->m_messages->contains(message.id) && !w->isOwnId(message.authorId))
                        othersArrived = true;
                }
                w->m_messages->replaceAll(withLiveArrivals(fetched, w->m_messages->rows(), roomId));
                // The user has the room open, as if these had arrived live.
                if (othersArrived)
                    w->m_api->markRead(w->m_token, roomId, w, [](const ApiResult<Ack> &) {});
                w->m_community->clearUnread(roomId);
            }));
}

void WorkspaceRefresh::mergeDmMessages(const QString &conversationId)
{
    WorkspaceController *const w = m_workspace;
    w->m_api->listDmMessages(w->m_token, conversationId, w,
                             unlessLate<QList<Message>>(
                                 [w, conversationId] { return w->activeDmId() != conversationId; },
                                 showFailure(),
                                 [w](const QList<Message> &fetched) {
                                     for (const Message &message : fetched)
                                         w->m_dmMessages->appendUnique(message);
                                 }));
}

} // namespace zarimok
