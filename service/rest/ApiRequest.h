#pragma once

#include "ApiResult.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <any>
#include <functional>
#include <initializer_list>
#include <optional>

class QNetworkAccessManager;
class QObject;

namespace zarimok {

struct RequestOptions
{
    QByteArray method = QByteArrayLiteral("GET");
    // The JSON object to send; without one no body and no Content-Type are sent.
    std::optional<QJsonObject> body;
};

// Builds a request path from a pattern whose every "{}" is replaced by the next parameter,
// percent-encoded as one path segment ("/", "?", "#" and "%" included). Returns no value when
// a parameter cannot stand as one segment: empty text, "." or ".." would change the path.
std::optional<QString> buildPath(QStringView pattern, std::initializer_list<QString> parameters);

// Sends one request to `origin` followed by `path` (already encoded, starting with "/") and
// completes with the reply's parsed JSON value, an empty object for an empty body.
//
// `done` runs once, later, on the thread of `context`, and never after `context` has been
// destroyed. A reply that arrives for a destroyed context is discarded. Nothing is retried and
// no time limit is set. `token` is sent as a bearer token when not empty and is never logged.
// Cookies are neither sent nor kept, whatever cookie jar `network` has.
void apiRequest(QNetworkAccessManager &network, const QUrl &origin, const QString &path,
                const RequestOptions &options, const QString &token, QObject *context,
                ApiCallback<QJsonValue> done);

// What a reply becomes, in two steps. `decode` may run on a worker thread (for a large body),
// so it must use nothing but its own arguments and captures; `deliver` runs on the thread of
// the request's context with what `decode` returned.
struct ReplyHandler
{
    std::function<std::any(ApiResult<QJsonValue>)> decode;
    std::function<void(std::any &)> deliver;
    // Optional, tried first on a successful reply: reads the body's bytes straight into the
    // result, or gives no value to leave the reply to the parse and `decode`. The same thread
    // rules as `decode`.
    std::function<std::optional<std::any>(QByteArrayView body)> decodeBytes;
};

// What `handler` makes of a complete reply, its HTTP status and body, before delivery; on any
// thread. The request path sends every reply through here.
std::any decodeReply(int status, const QByteArray &body, const ReplyHandler &handler,
                     const QString &label = {}, const QString &shortLabel = {});

// As apiRequest(), with the reply decoded by `handler`: a reply body of `largeReplyBytes` or
// more is parsed and decoded away from the UI thread, a smaller one at once. `deliver` keeps
// the same promises as `done` above: once, later, never after `context` or `network` is gone.
void apiRequest(QNetworkAccessManager &network, const QUrl &origin, const QString &path,
                const RequestOptions &options, const QString &token, QObject *context,
                ReplyHandler handler);

// Replies this big cost the UI thread a visible pause to parse, so they are parsed elsewhere.
inline constexpr qsizetype largeReplyBytes = 64 * 1024;

// Reads a reply body as the service's JSON: UTF-8 whatever charset is declared, an empty body
// as an empty object. Returns no value, with the reason in `error`, for text that is not JSON.
std::optional<QJsonValue> parseReplyBody(const QByteArray &body, QString *error = nullptr);

// A request path as the log may show it below debug level: its first segment only, since
// later ones carry identifiers and invite codes ("/invites/…").
QString pathForLog(QStringView path);

} // namespace zarimok
