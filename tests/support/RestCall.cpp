/*
 * Performs blocking HTTP calls for tests and registers accounts through them. callRest serialises
 * an optional JSON object and hands it to callRestRaw, which builds the request, spins a local
 * event loop until the reply or the timeout, and fills a RestResult. registerUser posts through
 * callRest and copies the answer into a TestAccount. Failures come back as values: status 0 or an
 * account that is not valid.
 */
#include "RestCall.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::test {

namespace {

constexpr int callTimeoutMs = 30'000;

} // namespace

RestResult callRestRaw(const QUrl &origin, const QByteArray &method, const QString &path,
                       const QString &token, const QByteArray &body)
{
    // Shared by all calls and tied to the thread of the first one, so later calls must come from
    // that thread.
    static QNetworkAccessManager manager;
    QUrl url = origin;
    // A path may carry a query ("/channels/1/messages?limit=5").
    const qsizetype queryStart = path.indexOf(u'?');
    // Without a query queryStart is -1, and left(-1) returns the whole path. For "/a?limit=5" it
    // is 2, giving path "/a" and query "limit=5".
    url.setPath(path.left(queryStart), QUrl::StrictMode);
    if (queryStart >= 0)
        url.setQuery(path.mid(queryStart + 1), QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json"_ba);
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());

    QNetworkReply *reply = manager.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Whichever comes first, reply or timer, quits the loop; isFinished() then tells them apart.
    // With loop as context, a timer still pending dies with it.
    QTimer::singleShot(callTimeoutMs, &loop, &QEventLoop::quit);
    loop.exec();

    RestResult result;
    if (!reply->isFinished()) {
        reply->abort();
        reply->deleteLater();
        return result;
    }
    // A reply that finished without an HTTP response has no such attribute, so the status is 0
    // here too.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    result.body = reply->readAll();
    result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(result.body, &error);
    // An empty body is also a parse error and leaves json at its default.
    if (error.error == QJsonParseError::NoError)
        result.json =
            document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    reply->deleteLater();
    return result;
}

RestResult callRest(const QUrl &origin, const QByteArray &method, const QString &path,
                    const QString &token, const std::optional<QJsonObject> &body)
{
    return callRestRaw(origin, method, path, token,
                       body ? QJsonDocument(*body).toJson(QJsonDocument::Compact) : QByteArray());
}

TestAccount registerUser(const QUrl &origin, const QString &username, const QString &email,
                         const QString &password)
{
    const RestResult result = callRest(
        origin, "POST", u"/auth/register"_s, {},
        QJsonObject{{u"username"_s, username}, {u"email"_s, email}, {u"password"_s, password}});
    TestAccount account;
    // Status 0 lands here as well; the empty token and userId make isValid() false.
    if (result.status < 200 || result.status > 299)
        return account;
    const QJsonObject object = result.json.toObject();
    account.token = object.value("token"_L1).toString();
    account.userId = object.value("user"_L1).toObject().value("id"_L1).toString();
    account.username = object.value("user"_L1).toObject().value("username"_L1).toString();
    account.email = email;
    account.password = password;
    return account;
}

TestAccount registerUser(const QUrl &origin, const QString &username)
{
    // The name may hold letters an address cannot; a random local part always fits.
    const QString email =
        u"user-"_s + QUuid::createUuid().toString(QUuid::Id128).left(12) + u"@example.com"_s;
    return registerUser(origin, username, email);
}

} // namespace zarimok::test
