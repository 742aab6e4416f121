#include "ApiRequest.h"

#include "ErrorBody.h"
#include "RestLogging.h"

#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QSslError>
#include <QThreadPool>
#include <memory>

namespace zarimok {

using namespace Qt::StringLiterals;

namespace {

// Header values must not carry line breaks or other control characters (they would split the
// request), nor characters outside Latin-1 (they have no defined encoding in a header).
bool fitsHeader(const QString &value)
{
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t') || u == 0x7f || u > 0xff)
            return false;
    }
    return true;
}

QNetworkRequest makeRequest(const QUrl &url, const RequestOptions &options, const QString &token)
{
    QNetworkRequest request(url);
    request.setRawHeader(QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json"));
    if (options.body)
        request.setRawHeader(QByteArrayLiteral("Content-Type"),
                             QByteArrayLiteral("application/json"));
    if (!token.isEmpty())
        request.setRawHeader(QByteArrayLiteral("Authorization"), "Bearer " + token.toLatin1());
    // The service authenticates by bearer token only: no cookie is sent or stored.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    // A redirect to another origin would carry the bearer token there.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::SameOriginRedirectPolicy);
    return request;
}

QNetworkReply *send(QNetworkAccessManager &network, const QNetworkRequest &request,
                    const RequestOptions &options)
{
    const QByteArray body =
        options.body ? QJsonDocument(*options.body).toJson(QJsonDocument::Compact) : QByteArray();
    if (options.method == "GET" && !options.body)
        return network.get(request);
    if (options.method == "DELETE" && !options.body)
        return network.deleteResource(request);
    if (options.method == "POST")
        return network.post(request, body);
    return network.sendCustomRequest(request, options.method, body);
}

// True when the reply carries a whole HTTP answer, whatever its status. Qt reports error
// statuses as errors too; only these codes mean that no complete answer arrived.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    return (error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied) ||
           error == QNetworkReply::ProtocolUnknownError || error == QNetworkReply::ProtocolFailure;
}

QString describe(const QList<QSslError> &errors)
{
    QStringList lines;
    for (const QSslError &error : errors)
        lines.append(error.errorString());
    return u"certificate not trusted: "_s + lines.join(u"; "_s);
}

// A failure read from the reply's state alone, before its body: no complete answer arrived.
std::optional<ApiFailure> transportFailure(QNetworkReply &reply,
                                           const QList<QSslError> &certificateErrors)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Nobody ignores the errors, so a refused certificate always ends the handshake.
    if (reply.error() == QNetworkReply::SslHandshakeFailedError && !certificateErrors.isEmpty())
        return ApiFailure::certificate(describe(certificateErrors));
    if (isTransportFailure(reply.error()) || !status.isValid())
        return ApiFailure::network(reply.errorString());
    return std::nullopt;
}

// Touches no Qt object, so it may run on a worker thread.
ApiResult<QJsonValue> interpretBody(int code, const QByteArray &body)
{
    QString parseError;
    const std::optional<QJsonValue> value = parseReplyBody(body, &parseError);
    // Checked before the status: a proxy's error page must not pass for the service's error.
    if (!value)
        return ApiFailure::badReply(
            u"HTTP "_s + QString::number(code) + u", body is not JSON: "_s + parseError, code);
    if (code < 200 || code > 299) {
        QString message = ErrorBody::fromJson(*value).error;
        if (message.isEmpty())
            message = requestFailedText();
        return ApiFailure::service(ApiError{code, message});
    }
    return *value;
}

// One long-lived thread for all decoding: the allocator then reuses one arena for every large
// reply, where a pool of changing threads would leave freed memory spread over many.
QThreadPool &decodingPool()
{
    static QThreadPool *pool = [] {
        auto *created = new QThreadPool;
        created->setMaxThreadCount(1);
        created->setExpiryTimeout(-1);
        return created;
    }();
    return *pool;
}

void logOutcome(const ApiResult<QJsonValue> &result, const QString &label,
                const QString &shortLabel)
{
    if (result.ok())
        qCDebug(lcRest).noquote() << label << "done";
    else
        qCInfo(lcRest).noquote() << shortLabel << "failed:" << result.failure().detail();
}

// Parses and decodes on a pooled thread, then delivers on the context's thread. The future's
// continuation is cancelled by Qt when the context dies; the network guard covers the client.
void decodeElsewhere(QNetworkAccessManager &network, QObject *context, int code, QByteArray body,
                     const QString &label, const QString &shortLabel,
                     std::shared_ptr<ReplyHandler> handler)
{
    auto promise = std::make_shared<QPromise<std::any>>();
    QFuture<std::any> future = promise->future();
    future.then(context,
                [handler, alive = QPointer<QNetworkAccessManager>(&network)](std::any decoded) {
                    if (alive)
                        handler->deliver(decoded);
                });
    // Only the decoders go to the worker: what `deliver` holds is let go on the context's side.
    decodingPool().start(
        [promise, code, body = std::move(body), label, shortLabel,
         decoding = ReplyHandler{handler->decode, {}, handler->decodeBytes}]() mutable {
            promise->start();
            std::any decoded = decodeReply(code, body, decoding, label, shortLabel);
            body = QByteArray();
            promise->addResult(std::move(decoded));
            promise->finish();
        });
}

} // namespace

std::optional<QString> buildPath(QStringView pattern, std::initializer_list<QString> parameters)
{
    QString path;
    auto parameter = parameters.begin();
    qsizetype from = 0;
    for (qsizetype at = pattern.indexOf(u"{}"); at >= 0; at = pattern.indexOf(u"{}", from)) {
        Q_ASSERT(parameter != parameters.end());
        const QString &value = *parameter++;
        if (value.isEmpty() || value == u"." || value == u"..")
            return std::nullopt;
        path += pattern.mid(from, at - from);
        path += QString::fromLatin1(QUrl::toPercentEncoding(value));
        from = at + 2;
    }
    Q_ASSERT(parameter == parameters.end());
    path += pattern.mid(from);
    return path;
}

namespace {

// The common reply, one object or array in valid UTF-8, read without copying the body.
std::optional<QJsonValue> parseDocumentDirectly(const QByteArray &body)
{
    const QByteArray start = body.left(64).trimmed();
    if (!start.startsWith('{') && !start.startsWith('['))
        return std::nullopt;
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parse);
    if (parse.error != QJsonParseError::NoError)
        return std::nullopt;
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

} // namespace

std::optional<QJsonValue> parseReplyBody(const QByteArray &body, QString *error)
{
    // Anything else (a bare value, a byte order mark, bytes that are not UTF-8, an error)
    // takes the careful path below, which also words the error.
    if (std::optional<QJsonValue> direct = parseDocumentDirectly(body))
        return direct;
    // Whatever charset the reply declares, the service speaks UTF-8. Bytes that are not
    // UTF-8 become replacement characters rather than failing the reply.
    QString text = QString::fromUtf8(body);
    if (text.startsWith(QChar(0xfeff)))
        text.remove(0, 1);
    if (text.isEmpty())
        return QJsonObject();

    // The document reader takes only objects and arrays; wrapping the text in an array also
    // admits a bare value, and anything that is more than one value fails the count.
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson('[' + text.toUtf8() + ']', &parse);
    if (parse.error != QJsonParseError::NoError || document.array().size() != 1) {
        if (error)
            *error = parse.error != QJsonParseError::NoError ? parse.errorString()
                                                             : u"more than one value"_s;
        return std::nullopt;
    }
    return document.array().at(0);
}

std::any decodeReply(int status, const QByteArray &body, const ReplyHandler &handler,
                     const QString &label, const QString &shortLabel)
{
    if (handler.decodeBytes && status >= 200 && status <= 299) {
        if (std::optional<std::any> direct = handler.decodeBytes(body)) {
            qCDebug(lcRest).noquote() << label << "done";
            return std::move(*direct);
        }
    }
    ApiResult<QJsonValue> result = interpretBody(status, body);
    logOutcome(result, label, shortLabel);
    return handler.decode(std::move(result));
}

QString pathForLog(QStringView path)
{
    const qsizetype second = path.indexOf(u'/', 1);
    if (second < 0)
        return path.toString();
    return path.left(second).toString() + u"/\u2026";
}

void apiRequest(QNetworkAccessManager &network, const QUrl &origin, const QString &path,
                const RequestOptions &options, const QString &token, QObject *context,
                ApiCallback<QJsonValue> done)
{
    apiRequest(
        network, origin, path, options, token, context,
        ReplyHandler{[](ApiResult<QJsonValue> result) { return std::any(std::move(result)); },
                     [done = std::move(done)](std::any &result) {
                         done(std::any_cast<ApiResult<QJsonValue> &>(result));
                     }});
}

void apiRequest(QNetworkAccessManager &network, const QUrl &origin, const QString &path,
                const RequestOptions &options, const QString &token, QObject *context,
                ReplyHandler handler)
{
    Q_ASSERT(context);
    Q_ASSERT(path.startsWith(u'/'));
    // The whole path only at debug level: it may carry an invite code.
    const QString label = QString::fromLatin1(options.method) + u' ' + path;
    const QString shortLabel = QString::fromLatin1(options.method) + u' ' + pathForLog(path);
    auto shared = std::make_shared<ReplyHandler>(std::move(handler));
    const auto fail = [context, shared](ApiFailure failure) {
        QMetaObject::invokeMethod(
            context,
            [shared, failure = std::move(failure)] {
                std::any result = shared->decode(failure);
                shared->deliver(result);
            },
            Qt::QueuedConnection);
    };

    if (!fitsHeader(token)) {
        qCWarning(lcRest).noquote()
            << shortLabel << "not sent: the token cannot be sent in a header";
        fail(ApiFailure::badRequest(u"token cannot be sent in a header"_s));
        return;
    }
    const QUrl url = QUrl::fromEncoded(
        origin.adjusted(QUrl::StripTrailingSlash).toEncoded() + path.toUtf8(), QUrl::StrictMode);
    if (!url.isValid()) {
        qCWarning(lcRest).noquote() << shortLabel << "not sent: invalid URL";
        fail(ApiFailure::badRequest(u"invalid URL"_s));
        return;
    }

    qCDebug(lcRest).noquote() << label;
    QNetworkReply *reply = send(network, makeRequest(url, options, token), options);
    const auto certificateErrors = std::make_shared<QList<QSslError>>();
    // Only noted, never ignored: verification stays on.
    QObject::connect(
        reply, &QNetworkReply::sslErrors, reply,
        [certificateErrors](const QList<QSslError> &errors) { certificateErrors->append(errors); });
    QObject::connect(
        reply, &QNetworkReply::finished, context,
        [&network, context, reply, label, shortLabel, certificateErrors, shared] {
            if (std::optional<ApiFailure> failure = transportFailure(*reply, *certificateErrors)) {
                ApiResult<QJsonValue> result = std::move(*failure);
                logOutcome(result, label, shortLabel);
                std::any decoded = shared->decode(std::move(result));
                return shared->deliver(decoded);
            }
            const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            QByteArray body = reply->readAll();
            if (body.size() >= largeReplyBytes)
                return decodeElsewhere(network, context, code, std::move(body), label, shortLabel,
                                       shared);
            std::any decoded = decodeReply(code, body, *shared, label, shortLabel);
            shared->deliver(decoded);
        });
    // Connected after the callback, and to the reply itself: the reply is released even when
    // its context is gone.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

} // namespace zarimok
