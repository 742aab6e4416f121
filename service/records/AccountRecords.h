#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

namespace zarimok {

// The signed-in user.
struct User
{
    QString id;
    QString username;
    QString email;

    static std::optional<User> fromJson(const QJsonValue &value, QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const User &, const User &) = default;
};

// The reply to registration and sign-in. The token is a secret: never log it.
struct AuthResult
{
    QString token;
    User user;

    static std::optional<AuthResult> fromJson(const QJsonValue &value, QString *error = nullptr);
    QJsonObject toJson() const;
    friend bool operator==(const AuthResult &, const AuthResult &) = default;
};

} // namespace zarimok
