#pragma once

#include "BusyTask.h"
#include "Records.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace zarimok {

class ReadMarks;
class RoomHistory;
class WorkspaceController;

// What the workspace fetches from the service and stores: the community list, the selected
// community's detail, the open room's messages, and the catching up of a room or conversation
// whose pushed messages were missed.
//
// Replies are applied in the order they arrive, under one rule for a late one: a reply asked for
// a community, room or conversation that is no longer the selected one, or a community list
// older than the one already shown, changes nothing (a failure included, which is then shown
// nowhere) and ends its task as done. A reply for a workspace that is gone never runs: the
// workspace is the context of every callback.
class WorkspaceRefresh
{
public:
    // Which community is selected once a fresh list is stored.
    struct ChannelChoice
    {
        // Selected when given.
        QString preferredId;
        // Else the current selection stays, even when it is no longer listed; without it, or
        // when nothing is selected, the first community (none for an empty list).
        bool keepSelection = true;
    };

    // Reads and changes `workspace`'s state; it owns this object.
    explicit WorkspaceRefresh(WorkspaceController *workspace);

    // The load the workspace starts with; `channelsLoaded` is set once it ends, however it ends.
    void loadChannels();
    void refreshChannels(const ChannelChoice &choice, const BusyFinish &done);

    // The detail of the selected community, or none when none is selected.
    void loadDetail();
    // Fetches the detail of the community and stores it, then selects `preferredRoomId` when
    // given, else keeps the selected room if the detail lists it, else the first room (none
    // without rooms). `stored` runs after that, only when the detail was stored.
    void refreshDetail(const QString &channelId, const QString &preferredRoomId,
                       const BusyFinish &done, const std::function<void()> &stored = {});

    // The selected text room's messages, each time the room or its kind changes.
    void loadMessagesWhenTriggered();
    // Fetches a room's or a conversation's messages again and merges them with those shown.
    void mergeRoomMessages(const QString &roomId);
    void mergeDmMessages(const QString &conversationId);

    // The open room's timeline window; owned by the workspace.
    RoomHistory *roomHistory() const { return m_roomHistory; }
    RoomHistory *dmHistory() const { return m_dmHistory; }
    // An opened conversation's newest page, of which the last `unreadCount` were unread: its
    // timeline starts from it.
    void showConversation(const QString &conversationId, const QList<Message> &newest,
                          int unreadCount);
    // The open room has messages the user saw arrive: marked read now when the window is in
    // front (at most once a second), else as soon as it comes to the front.
    void markOpenRoomRead();

    // How a fetch outside the busy wrapper ends: a failure shows on the error line.
    BusyFinish showFailure() const;

private:
    // What the room message load depends on: it runs again whenever one of these changes.
    struct MessagesTrigger
    {
        QString roomId;
        std::optional<QString> kind;

        friend bool operator==(const MessagesTrigger &, const MessagesTrigger &) = default;
    };

    bool windowActive() const;
    void markReadNow(const QString &roomId);

    WorkspaceController *const m_workspace;
    RoomHistory *const m_roomHistory;
    RoomHistory *const m_dmHistory;
    ReadMarks *const m_readMarks;
    // The room whose arrivals came while the window was in the background.
    QString m_unmarkedRoomId;
    MessagesTrigger m_messagesTrigger;
    // Community lists asked for, and the number of the one shown: lists are numbered in the
    // order they were asked for.
    int m_channelListsAsked = 0;
    int m_channelListShown = 0;
};

} // namespace zarimok
