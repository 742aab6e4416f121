/*
 * Sets up server data over REST as given test accounts, and reads back what a WorkspaceController
 * made of it. The creating helpers return the new id, or an empty string on failure, so a test can
 * check each step before building on it. The waiting helpers poll a condition while events are
 * processed and return false on timeout. The remaining ones flatten models into plain lists or
 * numbers that are easy to compare.
 */
#include "WorkspaceFixture.h"

#include "ApiClient.h"
#include "GatewayClient.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

using namespace Qt::StringLiterals;

namespace zarimok::test {

namespace {

QString idOf(const RestResult &result)
{
    // Integer division accepts the whole 2xx range: 201 / 100 is 2, 404 / 100 is 4. A body that is
    // not an object, or has no string id, also gives an empty string.
    return result.status / 100 == 2 ? result.json.toObject().value("id"_L1).toString() : QString();
}

} // namespace

// Only replies finishing after construction are seen, so create the watch before triggering the
// request. The path is compared without host or query, and a reply that failed counts too.
ReplyWatch::ReplyWatch(ApiClient &api, const QString &path)
{
    m_connection = QObject::connect(api.findChild<QNetworkAccessManager *>(),
                                    &QNetworkAccessManager::finished,
                                    [this, path](QNetworkReply *reply) {
                                        if (reply->url().path() == path)
                                            m_seen = true;
                                    });
}

ReplyWatch::~ReplyWatch()
{
    // The lambda captures this and has no context object, so nothing else would disconnect it when
    // the watch is destroyed before the network manager.
    QObject::disconnect(m_connection);
}

bool ReplyWatch::waitForReply(int timeoutMs)
{
    // m_seen is not reset: once a reply was seen, further calls succeed at once.
    return QTest::qWaitFor([this] { return m_seen; }, timeoutMs);
}

TestCommunity createCommunity(const QUrl &origin, const TestAccount &owner, const QString &name,
                              const QStringList &rooms)
{
    TestCommunity community;
    community.name = name;
    const QString id =
        idOf(callRest(origin, "POST", u"/channels"_s, owner.token, QJsonObject{{u"name"_s, name}}));
    if (id.isEmpty())
        return community;
    for (const QString &room : rooms) {
        // Each entry is "kind:name", split at the first colon: "voice:a:b" gives kind "voice" and
        // name "a:b". Without a colon the whole entry is the kind and the name is empty.
        const QString kind = room.section(u':', 0, 0);
        const QString roomId = createRoom(origin, owner, id, kind, room.section(u':', 1));
        if (roomId.isEmpty())
            return community;
        community.roomIds.append(roomId);
    }
    // Set last, so a non-empty id means that every room was created too. After a failure roomIds
    // holds just the rooms made before it, in the order of rooms.
    community.id = id;
    return community;
}

QString createRoom(const QUrl &origin, const TestAccount &account, const QString &communityId,
                   const QString &kind, const QString &name)
{
    return idOf(callRest(origin, "POST", u"/channels/%1/sub-channels"_s.arg(communityId),
                         account.token, QJsonObject{{u"name"_s, name}, {u"kind"_s, kind}}));
}

bool joinCommunity(const QUrl &origin, const TestAccount &owner, const TestAccount &joiner,
                   const QString &communityId)
{
    // The invite is made with the owner's token and redeemed with the joiner's. Without a code
    // there is nothing to redeem, and the second request is not sent.
    const RestResult invite =
        callRest(origin, "POST", u"/channels/%1/invites"_s.arg(communityId), owner.token);
    const QString code = invite.json.toObject().value("code"_L1).toString();
    if (code.isEmpty())
        return false;
    return callRest(origin, "POST", u"/invites/%1/join"_s.arg(code), joiner.token).status / 100
        == 2;
}

QString postMessage(const QUrl &origin, const TestAccount &author, const QString &roomId,
                    const QString &content)
{
    return idOf(callRest(origin, "POST", u"/channels/%1/messages"_s.arg(roomId), author.token,
                         QJsonObject{{u"content"_s, content}}));
}

QString openConversation(const QUrl &origin, const TestAccount &account, const QString &peerId)
{
    return idOf(
        callRest(origin, "POST", u"/dms"_s, account.token, QJsonObject{{u"userId"_s, peerId}}));
}

QString postDirectMessage(const QUrl &origin, const TestAccount &author,
                          const QString &conversationId, const QString &content)
{
    return idOf(callRest(origin, "POST", u"/dms/%1/messages"_s.arg(conversationId), author.token,
                         QJsonObject{{u"content"_s, content}}));
}

User userOf(const TestAccount &account)
{
    // The values are matched by position, so their order has to follow that of User.
    return User{account.userId, account.username, account.email};
}

GatewayClient *gatewayOf(const WorkspaceController &workspace)
{
    // Null when the workspace has no such child; the caller does not own the result.
    return workspace.findChild<GatewayClient *>();
}

bool waitForGateway(const WorkspaceController &workspace, int timeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            // Looked up anew on each poll, so a client created or replaced during the wait is
            // found.
            const GatewayClient *gateway = gatewayOf(workspace);
            return gateway && gateway->state() == GatewayClient::State::Open;
        },
        timeoutMs);
}

bool waitForCommunity(const WorkspaceController &workspace, const QString &communityId,
                      int timeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            // All three must hold in the same poll; the right detail id is not enough while the
            // workspace is still busy.
            return workspace.channelsLoaded() && workspace.channelDetailId() == communityId
                && !workspace.busy();
        },
        timeoutMs);
}

QStringList contentsOf(const MessageListModel *messages)
{
    QStringList contents;
    for (const Message &message : messages->rows())
        contents.append(message.content);
    return contents;
}

int unreadOf(const WorkspaceController &workspace, const QString &roomId)
{
    for (const RoomListModel *rooms : {workspace.textRooms(), workspace.voiceRooms()}) {
        if (const qsizetype row = rooms->indexOf(roomId); row >= 0)
            return rooms->at(row).unreadCount;
    }
    // Tells a room in neither list apart from a listed room with nothing unread, which gives 0.
    return -1;
}

QStringList idsOf(const RoomListModel *rooms)
{
    QStringList ids;
    for (const Room &room : rooms->rows())
        ids.append(room.id);
    return ids;
}

QStringList userIdsOf(const QAbstractListModel *model)
{
    // Finding the role by name lets this work for any list model that has a "userId" role. Without
    // one, key() returns 0, which is Qt::DisplayRole.
    const int role = model->roleNames().key("userId");
    QStringList ids;
    for (int row = 0; row < model->rowCount(); ++row)
        ids.append(model->index(row).data(role).toString());
    return ids;
}

} // namespace zarimok::test
