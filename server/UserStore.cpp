#include "UserStore.h"

#include "Identifiers.h"
#include "Sql.h"
#include "Validation.h"

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

namespace {

User userFrom(const QSqlQuery &query)
{
    return {query.value(0).toString(), query.value(1).toString(), query.value(2).toString()};
}

} // namespace

std::optional<User> UserStore::createUser(const QString &username, const QString &email,
                                          const QByteArray &passwordHash)
{
    return inTransaction(m_db, [&]() -> std::optional<User> {
        QSqlQuery taken =
            runSql(m_db, u"SELECT 1 FROM users WHERE email_key = ?"_s, {emailKey(email)});
        if (taken.next())
            return std::nullopt;
        const User user{newIdentifier(), username, email};
        runSql(m_db,
               u"INSERT INTO users (id, username, email, email_key, password_hash, created_at)"
               " VALUES (?, ?, ?, ?, ?, ?)"_s,
               {user.id, username, email, emailKey(email), QString::fromLatin1(passwordHash),
                nowIso()});
        return user;
    });
}

std::optional<UserStore::Credentials> UserStore::findByEmail(const QString &email) const
{
    QSqlQuery query =
        runSql(m_db, u"SELECT id, username, email, password_hash FROM users WHERE email_key = ?"_s,
               {emailKey(email)});
    if (!query.next())
        return std::nullopt;
    return Credentials{userFrom(query), query.value(3).toString().toLatin1()};
}

std::optional<User> UserStore::findById(const QString &userId) const
{
    QSqlQuery query =
        runSql(m_db, u"SELECT id, username, email FROM users WHERE id = ?"_s, {userId});
    if (!query.next())
        return std::nullopt;
    return userFrom(query);
}

void UserStore::addSession(const QByteArray &tokenDigest, const QString &userId)
{
    runSql(m_db, u"INSERT INTO sessions (token_hash, user_id, created_at) VALUES (?, ?, ?)"_s,
           {tokenDigest, userId, nowIso()});
}

std::optional<User> UserStore::userForSession(const QByteArray &tokenDigest) const
{
    QSqlQuery query = runSql(m_db,
                             u"SELECT u.id, u.username, u.email FROM sessions s"
                             " JOIN users u ON u.id = s.user_id WHERE s.token_hash = ?"_s,
                             {tokenDigest});
    if (!query.next())
        return std::nullopt;
    return userFrom(query);
}

} // namespace zarimok::server
