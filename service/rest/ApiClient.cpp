/*
 * Turns each REST operation into a path, an optional JSON body and a decoder, and passes them to
 * call(), the single way out to apiRequest(). The reply type travels as std::any: the decoding
 * half packs an ApiResult<T> and the delivering half unpacks the same T before running `done`. The
 * halves are separate because a large reply is decoded on a worker thread, while `done` must run
 * on the context's thread. Ids that go into a path pass through buildPath(), and one it refuses
 * becomes a BadRequest failure without anything being sent.
 */
#include "ApiClient.h"

#include "NoCookieJar.h"
#include "RestLogging.h"
#include "ServiceOrigin.h"

#include <QNetworkAccessManager>
#include <any>

namespace zarimok {

using namespace Qt::StringLiterals;

namespace {

// send() compares these names to pick the matching Qt call; PATCH has no branch there and goes
// through sendCustomRequest().
const QByteArray get = QByteArrayLiteral("GET");
const QByteArray post = QByteArrayLiteral("POST");
const QByteArray del = QByteArrayLiteral("DELETE");
const QByteArray patch = QByteArrayLiteral("PATCH");

// Accepts whatever JSON value it gets, but the body has been parsed by then: an empty one reads as
// an empty object and succeeds, while a 200 with plain text still fails as BadReply.
std::optional<Ack> readNothing(const QJsonValue &, QString *)
{
    return Ack{};
}

template <typename T> std::optional<QList<T>> readList(const QJsonValue &value, QString *error)
{
    return listFromJson<T>(value, error);
}

// Reads each element with fromDmJson, because a direct message names no room.
std::optional<QList<Message>> readDmMessages(const QJsonValue &value, QString *error)
{
    return listFromJson<Message>(value, &Message::fromDmJson, error);
}

// The returned function holds only a copy of `shape`, so it can outlive this call and run on the
// decoding thread.
std::function<std::optional<QList<Message>>(QByteArrayView)> messagesFromBytes(MessageShape shape)
{
    return [shape](QByteArrayView body) { return messagesFromJsonBytes(body, shape); };
}

// How a reply becomes an ApiResult<T>: a successful body through `decodeBytes` when it reads
// it, else parsed and through `decode`. It sees only the reply and the decoders, since it may
// run on a worker thread.
template <typename T, typename Decode>
ReplyHandler replyDecoder(Decode decode,
                          std::function<std::optional<T>(QByteArrayView)> decodeBytes,
                          const QString &where)
{
    ReplyHandler handler;
    handler.decode = [decode, where](ApiResult<QJsonValue> result) {
        // A failure from an earlier stage keeps its kind, detail and status; only the result type
        // changes.
        if (!result.ok())
            return std::any(ApiResult<T>(result.failure()));
        QString why;
        std::optional<T> decoded = decode(result.value(), &why);
        // Valid JSON of the wrong form, such as a 200 with an object where a list is expected,
        // ends here. The failure carries no HTTP status, so its status() is 0.
        if (!decoded) {
            qCWarning(lcRest).noquote() << where << "reply not understood:" << why;
            return std::any(ApiResult<T>(ApiFailure::badReply(why)));
        }
        return std::any(ApiResult<T>(std::move(*decoded)));
    };
    // decodeReply() tests whether `decodeBytes` is set, so it stays unset without a decoder.
    // Wrapping an empty function would pass that test and then throw when called.
    if (decodeBytes) {
        handler.decodeBytes = [decodeBytes](QByteArrayView body) -> std::optional<std::any> {
            if (std::optional<T> decoded = decodeBytes(body))
                return std::any(ApiResult<T>(std::move(*decoded)));
            // No value is not yet a failure: decodeReply() then parses the same body as JSON and
            // runs `decode`, which supplies the error text.
            return std::nullopt;
        };
    }
    return handler;
}

// The listing's path with the page's query; no path when the listing's own has none.
std::optional<QString> pagePath(const std::optional<QString> &listing,
                                const ApiClient::MessagePage &page)
{
    if (!listing)
        return std::nullopt;
    // With limit 50 and beforeId "a b", "/channels/7/messages" becomes
    // "/channels/7/messages?limit=50&before=a%20b". The limit is written as given, so keeping it
    // within 1 to 100 is up to the caller.
    QString path = *listing + u"?limit="_s + QString::number(page.limit);
    // Escaping keeps an "&" or "#" in the id from ending the parameter, and its output is plain
    // ASCII, so fromLatin1 loses nothing.
    if (!page.beforeId.isEmpty())
        path += u"&before="_s + QString::fromLatin1(QUrl::toPercentEncoding(page.beforeId));
    return path;
}

} // namespace

ApiClient::ApiClient(QObject *parent)
    : ApiClient(serviceOrigin(), parent)
{
}

// The network manager is a child of the client and dies with it. decodeElsewhere() relies on this:
// its guarded pointer to the manager tells it whether a decoded reply may still be delivered.
ApiClient::ApiClient(const QUrl &origin, QObject *parent)
    : QObject(parent)
    , m_origin(origin)
    , m_network(new QNetworkAccessManager(this))
{
    // The manager takes ownership of the jar, which replaces the in-memory one Qt would otherwise
    // create.
    m_network->setCookieJar(new NoCookieJar(m_network));
}

// T is deduced from `done`, so the callback's type decides what `decode` must return.
// `decodeBytes` is an optional shortcut tried first on a 2xx reply.
template <typename T, typename Decode>
void ApiClient::call(const QByteArray &method, const std::optional<QString> &path,
                     std::optional<QJsonObject> body, const QString &token, QObject *context,
                     ApiCallback<T> done, Decode decode, BytesDecode<T> decodeBytes)
{
    if (!context)
        context = this;
    if (!path) {
        qCWarning(lcRest).noquote()
            << method << "not sent: a path parameter is empty or a dot segment";
        // Queued even though the failure is already known, so `done` does not run before the
        // operation has returned to its caller. Qt drops the queued call if the context is
        // destroyed first.
        QMetaObject::invokeMethod(
            context,
            [done = std::move(done)] {
                done(ApiFailure::badRequest(u"a path parameter is empty or a dot segment"_s));
            },
            Qt::QueuedConnection);
        return;
    }
    RequestOptions options{method, std::move(body)};
    // The warning for an unreadable reply names only the first segment: "/channels/7/messages" is
    // logged as "/channels/…", which keeps ids and invite codes out of it.
    ReplyHandler handler = replyDecoder<T>(decode, std::move(decodeBytes), pathForLog(*path));
    // The cast must name exactly the type replyDecoder() packed, or it throws std::bad_any_cast;
    // each return there packs an ApiResult<T>. `done` sits only in `deliver`, so its captures are
    // not handed to the worker.
    handler.deliver = [done = std::move(done)](std::any &result) {
        done(std::any_cast<ApiResult<T> &>(result));
    };
    apiRequest(*m_network, m_origin, *path, options, token, context, std::move(handler));
}

ApiResult<QList<Message>> ApiClient::decodeMessagesReply(int status, const QByteArray &body,
                                                         MessageShape shape)
{
    // No `deliver` is set, since decodeReply() uses only the decoders. Each shape needs the same
    // pair of decoders as the matching list operation, or the two results would differ.
    const ReplyHandler handler =
        shape == MessageShape::Room
            ? replyDecoder<QList<Message>>(&readList<Message>, messagesFromBytes(shape),
                                           u"/channels"_s)
            : replyDecoder<QList<Message>>(&readDmMessages, messagesFromBytes(shape), u"/dms"_s);
    std::any decoded = decodeReply(status, body, handler);
    // The rvalue cast moves the list out of `decoded` instead of copying it.
    return std::any_cast<ApiResult<QList<Message>> &&>(std::move(decoded));
}

// There is no session yet, so the token is empty and makeRequest() leaves out the Authorization
// header.
void ApiClient::registerAccount(const RegisterForm &form, QObject *context,
                                ApiCallback<AuthResult> done)
{
    const QJsonObject body{
        {u"username"_s, form.username}, {u"email"_s, form.email}, {u"password"_s, form.password}};
    call(post, u"/auth/register"_s, body, QString(), context, std::move(done),
         &AuthResult::fromJson);
}

void ApiClient::login(const LoginForm &form, QObject *context, ApiCallback<AuthResult> done)
{
    const QJsonObject body{{u"email"_s, form.email}, {u"password"_s, form.password}};
    call(post, u"/auth/login"_s, body, QString(), context, std::move(done), &AuthResult::fromJson);
}

void ApiClient::me(const QString &token, QObject *context, ApiCallback<User> done)
{
    call(get, u"/users/me"_s, std::nullopt, token, context, std::move(done), &User::fromJson);
}

// A POST without a body object sends empty content, and makeRequest() sets no JSON content type
// for it.
void ApiClient::logout(const QString &token, QObject *context, ApiCallback<Ack> done)
{
    call(post, u"/auth/logout"_s, std::nullopt, token, context, std::move(done), &readNothing);
}

void ApiClient::listChannels(const QString &token, QObject *context,
                             ApiCallback<QList<ChannelSummary>> done)
{
    call(get, u"/channels"_s, std::nullopt, token, context, std::move(done),
         &readList<ChannelSummary>);
}

// The name travels in the body, so the checks on path parameters do not apply to it.
void ApiClient::createChannel(const QString &token, const QString &name, QObject *context,
                              ApiCallback<CreatedId> done)
{
    call(post, u"/channels"_s, QJsonObject{{u"name"_s, name}}, token, context, std::move(done),
         &CreatedId::fromJson);
}

// An id of "7" gives "/channels/7". An empty id would address the list itself and ".." another
// path, which is why buildPath() refuses both.
void ApiClient::getChannel(const QString &token, const QString &channelId, QObject *context,
                           ApiCallback<ChannelDetail> done)
{
    call(get, buildPath(u"/channels/{}", {channelId}), std::nullopt, token, context,
         std::move(done), &ChannelDetail::fromJson);
}

void ApiClient::deleteChannel(const QString &token, const QString &channelId, QObject *context,
                              ApiCallback<Ack> done)
{
    call(del, buildPath(u"/channels/{}", {channelId}), std::nullopt, token, context,
         std::move(done), &readNothing);
}

// `kind` is passed on unchecked; only `channelId` can stop the request here.
void ApiClient::createRoom(const QString &token, const QString &channelId, const QString &name,
                           const QString &kind, QObject *context, ApiCallback<CreatedId> done)
{
    call(post, buildPath(u"/channels/{}/sub-channels", {channelId}),
         QJsonObject{{u"name"_s, name}, {u"kind"_s, kind}}, token, context, std::move(done),
         &CreatedId::fromJson);
}

// Placeholders are filled in order: channel "3" and room "9" give "/channels/3/sub-channels/9".
// Both are plain strings, so swapped ids would compile and address something else.
void ApiClient::deleteRoom(const QString &token, const QString &channelId, const QString &roomId,
                           QObject *context, ApiCallback<Ack> done)
{
    call(del, buildPath(u"/channels/{}/sub-channels/{}", {channelId, roomId}), std::nullopt, token,
         context, std::move(done), &readNothing);
}

void ApiClient::setRole(const QString &token, const QString &channelId, const QString &userId,
                        const QString &role, QObject *context, ApiCallback<Member> done)
{
    call(post, buildPath(u"/channels/{}/members/{}/role", {channelId, userId}),
         QJsonObject{{u"role"_s, role}}, token, context, std::move(done), &Member::fromJson);
}

void ApiClient::removeMember(const QString &token, const QString &channelId, const QString &userId,
                             QObject *context, ApiCallback<Ack> done)
{
    call(del, buildPath(u"/channels/{}/members/{}", {channelId, userId}), std::nullopt, token,
         context, std::move(done), &readNothing);
}

void ApiClient::createInvite(const QString &token, const QString &channelId, QObject *context,
                             ApiCallback<InviteCode> done)
{
    call(post, buildPath(u"/channels/{}/invites", {channelId}), std::nullopt, token, context,
         std::move(done), &InviteCode::fromJson);
}

// The code is escaped as one segment, so a "/" inside it becomes "%2F" and cannot lengthen the
// path.
void ApiClient::joinInvite(const QString &token, const QString &code, QObject *context,
                           ApiCallback<CreatedId> done)
{
    call(post, buildPath(u"/invites/{}/join", {code}), std::nullopt, token, context,
         std::move(done), &CreatedId::fromJson);
}

// Both decoders must read the room form: the bytes decoder is tried first, and the JSON one takes
// over when it gives no value.
void ApiClient::listMessages(const QString &token, const QString &roomId, QObject *context,
                             ApiCallback<QList<Message>> done)
{
    call(get, buildPath(u"/channels/{}/messages", {roomId}), std::nullopt, token, context,
         std::move(done), &readList<Message>, messagesFromBytes(MessageShape::Room));
}

// A refused room id passes through pagePath() as no path, so call() reports it as it does for the
// unpaged form.
void ApiClient::listMessages(const QString &token, const QString &roomId, const MessagePage &page,
                             QObject *context, ApiCallback<QList<Message>> done)
{
    call(get, pagePath(buildPath(u"/channels/{}/messages", {roomId}), page), std::nullopt, token,
         context, std::move(done), &readList<Message>, messagesFromBytes(MessageShape::Room));
}

void ApiClient::markRead(const QString &token, const QString &roomId, QObject *context,
                         ApiCallback<Ack> done)
{
    call(post, buildPath(u"/channels/{}/read", {roomId}), std::nullopt, token, context,
         std::move(done), &readNothing);
}

void ApiClient::sendMessage(const QString &token, const QString &roomId, const QString &content,
                            QObject *context, ApiCallback<Message> done)
{
    call(post, buildPath(u"/channels/{}/messages", {roomId}), QJsonObject{{u"content"_s, content}},
         token, context, std::move(done), &Message::fromJson);
}

// The room id goes out in the body under the key `channelId`, so it is not escaped or checked as a
// path parameter.
void ApiClient::livekitToken(const QString &token, const QString &roomId, QObject *context,
                             ApiCallback<MediaGrant> done)
{
    call(post, u"/livekit/token"_s, QJsonObject{{u"channelId"_s, roomId}}, token, context,
         std::move(done), &MediaGrant::fromJson);
}

void ApiClient::openDm(const QString &token, const QString &userId, QObject *context,
                       ApiCallback<DmConversation> done)
{
    call(post, u"/dms"_s, QJsonObject{{u"userId"_s, userId}}, token, context, std::move(done),
         &DmConversation::fromJson);
}

void ApiClient::listDms(const QString &token, QObject *context,
                        ApiCallback<QList<DmConversation>> done)
{
    call(get, u"/dms"_s, std::nullopt, token, context, std::move(done), &readList<DmConversation>);
}

void ApiClient::markDmRead(const QString &token, const QString &conversationId, QObject *context,
                           ApiCallback<Ack> done)
{
    call(post, buildPath(u"/dms/{}/read", {conversationId}), std::nullopt, token, context,
         std::move(done), &readNothing);
}

// Direct shape and readDmMessages belong together, just as Room and readList<Message> do for
// rooms.
void ApiClient::listDmMessages(const QString &token, const QString &conversationId,
                               QObject *context, ApiCallback<QList<Message>> done)
{
    call(get, buildPath(u"/dms/{}/messages", {conversationId}), std::nullopt, token, context,
         std::move(done), &readDmMessages, messagesFromBytes(MessageShape::Direct));
}

void ApiClient::listDmMessages(const QString &token, const QString &conversationId,
                               const MessagePage &page, QObject *context,
                               ApiCallback<QList<Message>> done)
{
    call(get, pagePath(buildPath(u"/dms/{}/messages", {conversationId}), page), std::nullopt, token,
         context, std::move(done), &readDmMessages, messagesFromBytes(MessageShape::Direct));
}

// The reply is the direct form of a message, so it is read with fromDmJson rather than the decoder
// sendMessage() uses.
void ApiClient::sendDm(const QString &token, const QString &conversationId, const QString &content,
                       QObject *context, ApiCallback<Message> done)
{
    call(post, buildPath(u"/dms/{}/messages", {conversationId}),
         QJsonObject{{u"content"_s, content}}, token, context, std::move(done),
         &Message::fromDmJson);
}

void ApiClient::editMessage(const QString &token, const QString &messageId, const QString &content,
                            QObject *context, ApiCallback<Message> done)
{
    // A direct message names no room, so the reply is read the lenient way.
    call(patch, buildPath(u"/messages/{}", {messageId}), QJsonObject{{u"content"_s, content}},
         token, context, std::move(done), &Message::fromDmJson);
}

// Room and direct messages share this path, and since the reply is not read, no message form has
// to be chosen.
void ApiClient::deleteMessage(const QString &token, const QString &messageId, QObject *context,
                              ApiCallback<Ack> done)
{
    call(del, buildPath(u"/messages/{}", {messageId}), std::nullopt, token, context,
         std::move(done), &readNothing);
}

} // namespace zarimok
