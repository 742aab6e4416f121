#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QUrl>
#include <optional>

namespace zarimok::test {

// One finished REST call. Tests only: it waits in a local event loop.
struct RestResult
{
    int status = 0;  // 0 when no answer came
    QJsonValue json; // the parsed body; Undefined when empty or not JSON
    QByteArray body;
    QByteArray contentType;

    QString error() const { return json.toObject().value(QLatin1String("error")).toString(); }
};

// Sends one request to `origin` + `path` (an already encoded path) with the bearer token when
// not empty and the JSON body when given.
RestResult callRest(const QUrl &origin, const QByteArray &method, const QString &path,
                    const QString &token = {}, const std::optional<QJsonObject> &body = {});
// The same with a raw body, for bodies that are not JSON objects.
RestResult callRestRaw(const QUrl &origin, const QByteArray &method, const QString &path,
                       const QString &token, const QByteArray &body);

struct TestAccount
{
    QString token;
    QString userId;
    QString username;
    QString email;
    QString password;

    bool isValid() const { return !token.isEmpty() && !userId.isEmpty(); }
};

// Registers a user; an invalid account when the server refused.
TestAccount registerUser(const QUrl &origin, const QString &username, const QString &email,
                         const QString &password = QStringLiteral("parola-12345"));
// Registers a user with a fresh e-mail address made from `username`.
TestAccount registerUser(const QUrl &origin, const QString &username);

} // namespace zarimok::test
