#include "ApiRequest.h"

#include "ErrorBody.h"
#include "RestLogging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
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

ApiResult<QJsonValue> interpret(QNetworkReply &reply, const QList<QSslError> &certificateErrors)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Nobody ignores the errors, so a refused certificate always ends the handshake.
    if (reply.error() == QNetworkReply::SslHandshakeFailedError && !certificateErrors.isEmpty())
        return ApiFailure::certificate(describe(certificateErrors));
    if (isTransportFailure(reply.error()) || !status.isValid())
        return ApiFailure::network(reply.errorString());

    QString parseError;
    const std::optional<QJsonValue> value = parseReplyBody(reply.readAll(), &parseError);
    // Checked before the status: a proxy's error page must not pass for the service's error.
    if (!value)
        return ApiFailure::badReply(u"HTTP "_s + QString::number(status.toInt()) +
                                        u", body is not JSON: "_s + parseError,
                                    status.toInt());

    const int code = status.toInt();
    if (code < 200 || code > 299) {
        QString message = ErrorBody::fromJson(*value).error;
        if (message.isEmpty())
            message = requestFailedText();
        return ApiFailure::service(ApiError{code, message});
    }
    return *value;
}

template <typename Callback> void failLater(QObject *context, Callback done, ApiFailure failure)
{
    QMetaObject::invokeMethod(
        context, [done = std::move(done), failure = std::move(failure)] { done(failure); },
        Qt::QueuedConnection);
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

std::optional<QJsonValue> parseReplyBody(const QByteArray &body, QString *error)
{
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
    Q_ASSERT(context);
    Q_ASSERT(path.startsWith(u'/'));
    // The whole path only at debug level: it may carry an invite code.
    const QString label = QString::fromLatin1(options.method) + u' ' + path;
    const QString shortLabel = QString::fromLatin1(options.method) + u' ' + pathForLog(path);

    if (!fitsHeader(token)) {
        qCWarning(lcRest).noquote()
            << shortLabel << "not sent: the token cannot be sent in a header";
        failLater(context, std::move(done),
                  ApiFailure::badRequest(u"token cannot be sent in a header"_s));
        return;
    }
    const QUrl url = QUrl::fromEncoded(
        origin.adjusted(QUrl::StripTrailingSlash).toEncoded() + path.toUtf8(), QUrl::StrictMode);
    if (!url.isValid()) {
        qCWarning(lcRest).noquote() << shortLabel << "not sent: invalid URL";
        failLater(context, std::move(done), ApiFailure::badRequest(u"invalid URL"_s));
        return;
    }

    qCDebug(lcRest).noquote() << label;
    QNetworkReply *reply = send(network, makeRequest(url, options, token), options);
    const auto certificateErrors = std::make_shared<QList<QSslError>>();
    // Only noted, never ignored: verification stays on.
    QObject::connect(
        reply, &QNetworkReply::sslErrors, reply,
        [certificateErrors](const QList<QSslError> &errors) { certificateErrors->append(errors); });
    QObject::connect(reply, &QNetworkReply::finished, context,
                     [reply, label, shortLabel, certificateErrors, done = std::move(done)] {
                         ApiResult<QJsonValue> result = interpret(*reply, *certificateErrors);
                         if (result.ok())
                             qCDebug(lcRest).noquote() << label << "done";
                         else
                             qCInfo(lcRest).noquote()
                                 << shortLabel << "failed:" << result.failure().detail();
                         done(result);
                     });
    // Connected after the callback, and to the reply itself: the reply is released even when
    // its context is gone.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

} // namespace zarimok
