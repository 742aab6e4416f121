/*
 * Converts the account records to and from JSON. Each decoder reads its fields through a
 * FieldReader and checks ok() once at the end, which works because needed reads do nothing after a
 * failure; the caller gets a complete record or none.
 */
#include "AccountRecords.h"

#include "RecordFields.h"

namespace zarimok {

using namespace Qt::StringLiterals;

std::optional<User> User::fromJson(const QJsonValue &value, QString *error)
{
    FieldReader fields(value, "User"_L1, error);
    User user;
    fields.id("id"_L1, user.id);
    fields.text("username"_L1, user.username);
    fields.text("email"_L1, user.email);
    if (!fields.ok())
        return std::nullopt;
    return user;
}

QJsonObject User::toJson() const
{
    return {{u"id"_s, id}, {u"username"_s, username}, {u"email"_s, email}};
}

std::optional<AuthResult> AuthResult::fromJson(const QJsonValue &value, QString *error)
{
    FieldReader fields(value, "AuthResult"_L1, error);
    AuthResult result;
    fields.text("token"_L1, result.token);
    // The nested error is kept: a user without an email gives "AuthResult.user: User.email:
    // missing".
    fields.record("user"_L1, result.user);
    if (!fields.ok())
        return std::nullopt;
    return result;
}

QJsonObject AuthResult::toJson() const
{
    // The token is written in clear, so this object must not be logged either.
    return {{u"token"_s, token}, {u"user"_s, user.toJson()}};
}

} // namespace zarimok
