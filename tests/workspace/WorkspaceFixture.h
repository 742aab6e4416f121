#pragma once

#include "RestCall.h"
#include "WorkspaceController.h"

#include <QStringList>
#include <QUrl>
#include <memory>

namespace zarimok {
class ApiClient;
class GatewayClient;
} // namespace zarimok

namespace zarimok::test {

// Sees the reply to one request of a service client arrive; by the time waitForReply() returns,
// the client's callback for it has run.
class ReplyWatch
{
public:
    // Watches replies whose URL path is exactly `path`.
    ReplyWatch(ApiClient &api, const QString &path);
    ~ReplyWatch();
    bool waitForReply(int timeoutMs = 10'000);

private:
    QMetaObject::Connection m_connection;
    bool m_seen = false;
};

// A community made over REST: its id and its rooms' ids in the order they were created.
struct TestCommunity
{
    QString id;
    QString name;
    QStringList roomIds;

    bool isValid() const { return !id.isEmpty(); }
};

// `rooms` are "TEXT:name" or "VOICE:name".
TestCommunity createCommunity(const QUrl &origin, const TestAccount &owner, const QString &name,
                              const QStringList &rooms);
bool joinCommunity(const QUrl &origin, const TestAccount &owner, const TestAccount &joiner,
                   const QString &communityId);
QString createRoom(const QUrl &origin, const TestAccount &account, const QString &communityId,
                   const QString &kind, const QString &name);
// The new message's id, empty when the service refused.
QString postMessage(const QUrl &origin, const TestAccount &author, const QString &roomId,
                    const QString &content);
QString openConversation(const QUrl &origin, const TestAccount &account, const QString &peerId);
QString postDirectMessage(const QUrl &origin, const TestAccount &author,
                          const QString &conversationId, const QString &content);

User userOf(const TestAccount &account);

// The controller's own gateway connection.
GatewayClient *gatewayOf(const WorkspaceController &workspace);
// Waits until the controller's gateway connection is open.
bool waitForGateway(const WorkspaceController &workspace, int timeoutMs = 10'000);
// Waits until the community list and the selected community's rooms are loaded.
bool waitForCommunity(const WorkspaceController &workspace, const QString &communityId,
                      int timeoutMs = 10'000);

// The contents of a message model, oldest first.
QStringList contentsOf(const MessageListModel *messages);
// The unread counter of one room of the loaded community; -1 when the room is not listed.
int unreadOf(const WorkspaceController &workspace, const QString &roomId);
// The ids of the rooms of one room model, in order.
QStringList idsOf(const RoomListModel *rooms);
// The user ids of a roster or member model, in order.
QStringList userIdsOf(const QAbstractListModel *model);

} // namespace zarimok::test
