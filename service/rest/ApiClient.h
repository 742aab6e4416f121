#pragma once

#include "ApiRequest.h"
#include "ApiResult.h"
#include "MessageBytes.h"
#include "Records.h"

#include <QList>
#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

namespace zarimok {

// One operation per endpoint of the community service's REST interface.
//
// Every operation is asynchronous: it returns at once and later calls `done` exactly once, on
// the thread of `context` (the UI thread), with the decoded reply or a failure. `done` never
// runs once `context` or this client has been destroyed, so a caller passes itself as the
// context and may capture `this` freely (a null context stands for this client). Requests are
// neither queued, cancelled, retried nor timed out; replies complete in whatever order they arrive.
//
// The client keeps no session: every operation but registration and sign-in takes the
// session token, which is sent as a bearer token and never logged.
class ApiClient : public QObject
{
    Q_OBJECT

public:
    struct RegisterForm
    {
        QString username;
        QString email;
        QString password;
    };
    struct LoginForm
    {
        QString email;
        QString password;
    };
    // One page of a timeline: the newest `limit` messages without `beforeId`, else up to
    // `limit` (1 to 100) strictly older than that message.
    struct MessagePage
    {
        QString beforeId;
        int limit = 100;
    };

    // Talks to the service origin fixed at build time.
    explicit ApiClient(QObject *parent = nullptr);
    explicit ApiClient(const QUrl &origin, QObject *parent = nullptr);

    QUrl origin() const { return m_origin; }

    void registerAccount(const RegisterForm &form, QObject *context, ApiCallback<AuthResult> done);
    void login(const LoginForm &form, QObject *context, ApiCallback<AuthResult> done);
    void me(const QString &token, QObject *context, ApiCallback<User> done);
    // Asks the service to revoke this session token; the reply's body is not read.
    void logout(const QString &token, QObject *context, ApiCallback<Ack> done);

    void listChannels(const QString &token, QObject *context,
                      ApiCallback<QList<ChannelSummary>> done);
    // Only the new community's id is read from the reply.
    void createChannel(const QString &token, const QString &name, QObject *context,
                       ApiCallback<CreatedId> done);
    void getChannel(const QString &token, const QString &channelId, QObject *context,
                    ApiCallback<ChannelDetail> done);
    void deleteChannel(const QString &token, const QString &channelId, QObject *context,
                       ApiCallback<Ack> done);

    // `kind` is "TEXT" or "VOICE". Only the new room's id is read from the reply.
    void createRoom(const QString &token, const QString &channelId, const QString &name,
                    const QString &kind, QObject *context, ApiCallback<CreatedId> done);
    void deleteRoom(const QString &token, const QString &channelId, const QString &roomId,
                    QObject *context, ApiCallback<Ack> done);
    // `role` is "admin" or "member"; the reply is the member's whole new record.
    void setRole(const QString &token, const QString &channelId, const QString &userId,
                 const QString &role, QObject *context, ApiCallback<Member> done);

    // The user's own id leaves the community; another member's id removes that member.
    void removeMember(const QString &token, const QString &channelId, const QString &userId,
                      QObject *context, ApiCallback<Ack> done);

    void createInvite(const QString &token, const QString &channelId, QObject *context,
                      ApiCallback<InviteCode> done);
    // Only the joined community's id is read from the reply.
    void joinInvite(const QString &token, const QString &code, QObject *context,
                    ApiCallback<CreatedId> done);

    // Room messages, oldest first.
    void listMessages(const QString &token, const QString &roomId, QObject *context,
                      ApiCallback<QList<Message>> done);
    void listMessages(const QString &token, const QString &roomId, const MessagePage &page,
                      QObject *context, ApiCallback<QList<Message>> done);
    void markRead(const QString &token, const QString &roomId, QObject *context,
                  ApiCallback<Ack> done);
    // `content` is sent exactly as given.
    void sendMessage(const QString &token, const QString &roomId, const QString &content,
                     QObject *context, ApiCallback<Message> done);

    void livekitToken(const QString &token, const QString &roomId, QObject *context,
                      ApiCallback<MediaGrant> done);

    void openDm(const QString &token, const QString &userId, QObject *context,
                ApiCallback<DmConversation> done);
    // The user's conversations, the one with the latest message first.
    void listDms(const QString &token, QObject *context, ApiCallback<QList<DmConversation>> done);
    void markDmRead(const QString &token, const QString &conversationId, QObject *context,
                    ApiCallback<Ack> done);
    // Direct messages, oldest first.
    void listDmMessages(const QString &token, const QString &conversationId, QObject *context,
                        ApiCallback<QList<Message>> done);
    void listDmMessages(const QString &token, const QString &conversationId,
                        const MessagePage &page, QObject *context,
                        ApiCallback<QList<Message>> done);
    void sendDm(const QString &token, const QString &conversationId, const QString &content,
                QObject *context, ApiCallback<Message> done);

    // Either kind of message, by its id. The reply of an edit is the message as it now is.
    void editMessage(const QString &token, const QString &messageId, const QString &content,
                     QObject *context, ApiCallback<Message> done);
    void deleteMessage(const QString &token, const QString &messageId, QObject *context,
                       ApiCallback<Ack> done);

    // What a reply to listMessages() (Room) or listDmMessages() (Direct) becomes, from its HTTP
    // status and body: exactly what those calls deliver. On any thread.
    static ApiResult<QList<Message>> decodeMessagesReply(int status, const QByteArray &body,
                                                         MessageShape shape);

private:
    template <typename T> using BytesDecode = std::function<std::optional<T>(QByteArrayView body)>;

    template <typename T, typename Decode>
    void call(const QByteArray &method, const std::optional<QString> &path,
              std::optional<QJsonObject> body, const QString &token, QObject *context,
              ApiCallback<T> done, Decode decode, BytesDecode<T> decodeBytes = {});

    QUrl m_origin;
    QNetworkAccessManager *m_network = nullptr;
};

} // namespace zarimok
