#pragma once

#include "ApiClient.h"
#include "WorkspaceFixture.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace zarimok::test {

// One user at the program: a service client and a workspace over it, ready once the gateway
// delivers this user's events and the conversation list has loaded.
struct ConversationSeat
{
    ConversationSeat(const QUrl &origin, const TestAccount &user)
        : account(user)
        , api(std::make_unique<ApiClient>(origin))
        , workspace(std::make_unique<WorkspaceController>(userOf(user), user.token, api.get()))
        , presence(workspace.get(), &WorkspaceController::presenceChanged)
    {
    }

    // The first presence change is the READY snapshot.
    bool waitUntilReady()
    {
        return QTest::qWaitFor([this] { return !presence.isEmpty(); }, 10'000) &&
               waitForCommunity(*workspace, workspace->selectedChannelId());
    }

    ConversationListModel *list() const { return workspace->conversations()->list(); }

    TestAccount account;
    std::unique_ptr<ApiClient> api;
    std::unique_ptr<WorkspaceController> workspace;
    QSignalSpy presence;
};

// The ids of the listed conversations, in order.
inline QStringList conversationIds(const ConversationListModel *list)
{
    QStringList ids;
    for (const DmConversation &conversation : list->rows())
        ids.append(conversation.id);
    return ids;
}

// The unread count of one listed conversation; -1 when it is not listed.
inline int unreadIn(const ConversationListModel *list, const QString &conversationId)
{
    const qsizetype row = list->indexOf(conversationId);
    return row < 0 ? -1 : list->at(row).unreadCount;
}

} // namespace zarimok::test
