/*
 * Asks the service for community lists, community details and messages, and writes the replies
 * into the WorkspaceController and its two RoomHistory timelines. The replies that fill this state
 * pass through unlessLate, which compares the id or number captured when asking with the state at
 * the time of the reply, so requests may overlap. Each stored step prepares the next: a list
 * settles the selected community, a detail settles the selected room, and that room's id and kind
 * decide whether messages are loaded. Read marks run beside this: the local count is cleared at
 * once, while the call to the service can wait for the window.
 */
#include "WorkspaceRefresh.h"

#include "ApiClient.h"
#include "LoadedCommunity.h"
#include "ReadMarks.h"
#include "RoomHistory.h"
#include "WorkspaceController.h"

#include <QGuiApplication>

namespace zarimok {

namespace {

// The one rule for a late reply: asked for a selection the user has left, it changes nothing
// and its task ends as done. Otherwise a failure ends the task, and a value is stored first.
template <typename T>
ApiCallback<T> unlessLate(std::function<bool()> late, BusyFinish done,
                          std::function<void(const T &)> store)
{
    // The test is kept as a function and run when the reply comes, because the selection can
    // change between asking and answering.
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
        // Stored before done runs, so a done such as the one in loadChannels finds the new state
        // in place.
        store(reply.value());
        done(std::nullopt);
    };
}

// The page size the service lists when asked for none.
constexpr int defaultListed = 200;

} // namespace

// Both accessors are defined here because they need the complete WorkspaceRefresh type.
RoomHistory *WorkspaceController::roomHistory() const
{
    return m_refresh->roomHistory();
}

RoomHistory *WorkspaceController::dmHistory() const
{
    return m_refresh->dmHistory();
}

// Both timelines are built on message models that the workspace must already have created. This
// class is no QObject, so the workspace serves as the context of the connections and they end with
// it.
WorkspaceRefresh::WorkspaceRefresh(WorkspaceController *workspace)
    : m_workspace(workspace)
    , m_roomHistory(new RoomHistory(workspace->m_messages, workspace))
    , m_dmHistory(new RoomHistory(workspace->m_dmMessages, workspace))
    , m_readMarks(new ReadMarks(
          [workspace](const QString &roomId) {
              // The reply is ignored: a failed read mark is not shown and the local count stays
              // cleared.
              workspace->m_api->markRead(workspace->m_token, roomId, workspace,
                                         [](const ApiResult<Ack> &) {});
          },
          workspace))
{
    QObject::connect(m_roomHistory, &RoomHistory::readRequested, workspace,
                     [this] { markReadNow(m_workspace->m_selectedRoomId); });
    // Catches up on what markOpenRoomRead put off. If messages came for room A in the background,
    // A is marked read on return only while it is still selected; with room B selected by then, A
    // is merely forgotten.
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, workspace, [this] {
        if (windowActive() && !m_unmarkedRoomId.isEmpty() &&
            m_unmarkedRoomId == m_workspace->m_selectedRoomId)
            markReadNow(m_unmarkedRoomId);
        // Must follow the call above: markReadNow takes the id by reference, so clearing first
        // would hand it an empty one.
        if (windowActive())
            m_unmarkedRoomId.clear();
    });
}

// A function given in the options replaces Qt's application state; both the deferral and the
// catching up ask here, so they agree on what counts as active.
bool WorkspaceRefresh::windowActive() const
{
    const auto &isActive = m_workspace->m_options.windowActive;
    return isActive ? isActive() : QGuiApplication::applicationState() == Qt::ApplicationActive;
}

// An empty id means no room is selected and does nothing. The local count drops right away, even
// if ReadMarks holds the call to the service back for a while.
void WorkspaceRefresh::markReadNow(const QString &roomId)
{
    if (roomId.isEmpty())
        return;
    m_readMarks->markRead(roomId);
    m_workspace->m_community->clearUnread(roomId);
}

void WorkspaceRefresh::markOpenRoomRead()
{
    const QString roomId = m_workspace->m_selectedRoomId;
    // The open room shows no count of its own; the service learns when the user is there.
    m_workspace->m_community->clearUnread(roomId);
    // One remembered id is enough, since only the selected room gets here; further arrivals in the
    // background just store it again.
    if (windowActive())
        markReadNow(roomId);
    else
        m_unmarkedRoomId = roomId;
}

// Success does nothing, so an error already on display is not cleared by it.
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
    // The default choice keeps a selection that already exists. The flag is set after a failure
    // too, so whatever waits for it is not left waiting.
    refreshChannels({}, [show, workspace = m_workspace](const std::optional<ApiFailure> &failure) {
        show(failure);
        workspace->setChannelsLoaded();
    });
}

void WorkspaceRefresh::refreshChannels(const ChannelChoice &choice, const BusyFinish &done)
{
    WorkspaceController *const w = m_workspace;
    // The number identifies this request. With lists 1 and 2 under way, reply 2 arriving first
    // sets the shown number to 2, and reply 1 is then dropped because 1 < 2. Arriving in order,
    // both are stored.
    const int asked = ++m_channelListsAsked;
    w->m_api->listChannels(
        w->m_token, w,
        unlessLate<QList<ChannelSummary>>(
            // The list shown was asked for later, so it already holds what this one lacks.
            [this, asked] { return asked < m_channelListShown; }, done,
            [this, w, asked, choice](const QList<ChannelSummary> &channels) {
                // Set only for a list that is stored: if list 2 fails, the number stays lower and
                // list 1 can still be shown when it arrives.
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
    // With no community selected there is nothing to fetch, so the detail, the room and the
    // messages are emptied together and nothing of the former community stays visible.
    if (w->m_selectedChannelId.isEmpty()) {
        w->clearDetail();
        w->setSelectedRoomId({});
        w->m_messages->clear();
        return;
    }
    refreshDetail(w->m_selectedChannelId, {}, showFailure());
}

// On success the order is detail, room selection, stored, then done. A late or failed reply runs
// done alone.
void WorkspaceRefresh::refreshDetail(const QString &channelId, const QString &preferredRoomId,
                                     const BusyFinish &done, const std::function<void()> &stored)
{
    WorkspaceController *const w = m_workspace;
    w->m_api->getChannel(w->m_token, channelId, w,
                         unlessLate<ChannelDetail>(
                             // Its rooms would show under the newer community's name.
                             [w, channelId] { return channelId != w->m_selectedChannelId; }, done,
                             [w, preferredRoomId, stored](const ChannelDetail &detail) {
                                 // The detail goes in before a room is chosen, because the check
                                 // of the current room and the fallback to the first one both
                                 // depend on it.
                                 w->setDetail(detail);
                                 if (!preferredRoomId.isEmpty())
                                     w->setSelectedRoomId(preferredRoomId);
                                 else if (!w->selectedRoom())
                                     w->setSelectedRoomId(w->m_community->firstRoomId());
                                 if (stored)
                                     stored();
                             }));
}

// Can be called after any state change, since an unchanged room and kind return early. A change of
// the unread count alone does not load again.
void WorkspaceRefresh::loadMessagesWhenTriggered()
{
    WorkspaceController *const w = m_workspace;
    const Room *room = w->selectedRoom();
    // The kind is empty while the selected room is not in the detail. A room selected before its
    // detail arrives is recorded without a kind and loads nothing; once the detail lists it, the
    // kind differs and the load starts.
    MessagesTrigger trigger{w->m_selectedRoomId,
                            room ? std::optional<QString>(room->kind) : std::nullopt};
    if (trigger == m_messagesTrigger)
        return;
    m_messagesTrigger = trigger;

    if (w->m_selectedRoomId.isEmpty() || (room && room->isVoice())) {
        m_roomHistory->close();
        return;
    }
    if (!room)
        return;
    const QString roomId = w->m_selectedRoomId;
    // Copied now, because the reply comes later, when the room pointer may no longer be valid and
    // the count may have been cleared.
    const int unreadAtOpen = room->unreadCount;
    // Gives the timeline its way to fetch further pages. The room id is captured by value, so
    // those requests stay with this room even after the selection moves on.
    m_roomHistory->open([w, roomId](const ApiClient::MessagePage &page, QObject *context,
                                    ApiCallback<QList<Message>> done) {
        w->m_api->listMessages(w->m_token, roomId, page, context, std::move(done));
    });
    w->m_api->listMessages(w->m_token, roomId, w,
                           unlessLate<QList<Message>>(
                               // Its messages would show under the newer room's name.
                               [w, roomId] { return roomId != w->m_selectedRoomId; }, showFailure(),
                               [this, w, roomId, unreadAtOpen](const QList<Message> &messages) {
                                   m_roomHistory->showNewest(messages, defaultListed, unreadAtOpen,
                                                             w->m_user.id);
                                   // Opening the room reads it, on the service too.
                                   markReadNow(roomId);
                               }));
}

void WorkspaceRefresh::mergeRoomMessages(const QString &roomId)
{
    WorkspaceController *const w = m_workspace;
    w->m_api->listMessages(
        w->m_token, roomId, w,
        unlessLate<QList<Message>>(
            [w, roomId] { return roomId != w->m_selectedRoomId; }, showFailure(),
            [this, w](const QList<Message> &fetched) {
                // The ids returned are those the timeline did not hold yet. If m4 and m5 are new
                // and m5 is someone else's, the room is marked read; if both are the user's own,
                // only the local count is cleared and the service is not called.
                const QStringList added = m_roomHistory->mergeNewest(fetched);
                const bool othersArrived =
                    std::any_of(fetched.cbegin(), fetched.cend(), [&](const Message &message) {
                        return added.contains(message.id) && !w->isOwnId(message.authorId);
                    });
                // The user has the room open, as if these had arrived live.
                if (othersArrived)
                    markOpenRoomRead();
                else
                    w->m_community->clearUnread(w->m_selectedRoomId);
            }));
}

// Needs no late test, as the caller has already fetched the page. The timeline is opened for this
// conversation first, then filled.
void WorkspaceRefresh::showConversation(const QString &conversationId, const QList<Message> &newest,
                                        int unreadCount)
{
    WorkspaceController *const w = m_workspace;
    m_dmHistory->open([w, conversationId](const ApiClient::MessagePage &page, QObject *context,
                                          ApiCallback<QList<Message>> done) {
        w->m_api->listDmMessages(w->m_token, conversationId, page, context, std::move(done));
    });
    m_dmHistory->showNewest(newest, defaultListed, unreadCount, w->m_user.id);
}

void WorkspaceRefresh::mergeDmMessages(const QString &conversationId)
{
    WorkspaceController *const w = m_workspace;
    w->m_api->listDmMessages(
        w->m_token, conversationId, w,
        unlessLate<QList<Message>>(
            [w, conversationId] { return w->activeDmId() != conversationId; }, showFailure(),
            [this](const QList<Message> &fetched) { m_dmHistory->mergeNewest(fetched); }));
}

} // namespace zarimok
