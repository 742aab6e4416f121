/*
 * Keeps accounts and their sessions in the tables users and sessions. Lookups by email or username
 * compare folded key columns, while the spelling as given is stored beside them. Session times are
 * text, compared as strings both in SQL and in C++, so every writer must use the same format. A
 * session lives while its last_used_at stays within the idle limit: userForSession() moves that
 * mark forward and removeExpiredSessions() deletes what fell behind.
 */
#include "UserStore.h"

#include "Identifiers.h"
#include "ServerLog.h"
#include "Sql.h"
#include "Validation.h"

#include <QDateTime>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

namespace {

// A session unused for this long is gone.
constexpr int sessionIdleDays = 30;
// Marking every request as a use would write on every read; an hour's precision is plenty.
constexpr int lastUseResolutionSecs = 3600;

QString isoBefore(qint64 seconds)
{
    // UTC with milliseconds gives text of one fixed shape, in which string order is time order.
    // nowIso() has to write the same shape for the comparisons to hold.
    return QDateTime::currentDateTimeUtc().addSecs(-seconds).toString(Qt::ISODateWithMs);
}

QString expiryCutoff()
{
    return isoBefore(qint64(sessionIdleDays) * 24 * 3600);
}

User userFrom(const QSqlQuery &row)
{
    // Reads by position: each SELECT using this must start with id, username and email, in that
    // order.
    return {textAt(row, 0), textAt(row, 1), textAt(row, 2)};
}

} // namespace

UserStore::Conflict UserStore::conflictFor(const QString &username, const QString &email) const
{
    // Email is tested first, so when both are taken only EmailTaken is reported.
    if (runSql(m_db, u"SELECT 1 FROM users WHERE email_key = ?"_s, {emailKey(email)}).next())
        return Conflict::EmailTaken;
    // Folders from before the key may hold names that differ only in case; they keep them,
    // and nobody new takes one more.
    if (runSql(m_db, u"SELECT 1 FROM users WHERE username_key = ?"_s, {usernameKey(username)})
            .next())
        return Conflict::UsernameTaken;
    return Conflict::None;
}

UserStore::NewAccount UserStore::createUser(const QString &username, const QString &email,
                                            const QByteArray &passwordHash,
                                            const QByteArray &tokenDigest)
{
    return inTransaction(m_db, [&]() -> NewAccount {
        // A conflict returns normally, so the transaction commits with nothing written. A
        // StoreError from either insert below undoes both, leaving no account without its session.
        if (const Conflict conflict = conflictFor(username, email); conflict != Conflict::None)
            return {std::nullopt, conflict};
        const User user{newIdentifier(), username, email};
        runSql(m_db,
               u"INSERT INTO users (id, username, username_key, email, email_key, password_hash,"
               " created_at) VALUES (?, ?, ?, ?, ?, ?, ?)"_s,
               {user.id, username, usernameKey(username), email, emailKey(email),
                QString::fromLatin1(passwordHash), nowIso()});
        addSession(tokenDigest, user.id);
        return {user};
    });
}

std::optional<UserStore::Credentials> UserStore::findByEmail(const QString &email) const
{
    QSqlQuery query =
        runSql(m_db, u"SELECT id, username, email, password_hash FROM users WHERE email_key = ?"_s,
               {emailKey(email)});
    return firstRow(std::move(query), [](const QSqlQuery &row) {
        return Credentials{userFrom(row), textAt(row, 3).toLatin1()};
    });
}

std::optional<User> UserStore::findById(const QString &userId) const
{
    return firstRow(runSql(m_db, u"SELECT id, username, email FROM users WHERE id = ?"_s, {userId}),
                    userFrom);
}

void UserStore::addSession(const QByteArray &tokenDigest, const QString &userId)
{
    const QString now = nowIso();
    runSql(m_db,
           u"INSERT INTO sessions (token_hash, user_id, created_at, last_used_at)"
           " VALUES (?, ?, ?, ?)"_s,
           {tokenDigest, userId, now, now});
}

std::optional<User> UserStore::userForSession(const QByteArray &tokenDigest) const
{
    QSqlQuery query = runSql(m_db,
                             u"SELECT u.id, u.username, u.email, s.last_used_at FROM sessions s"
                             " JOIN users u ON u.id = s.user_id"
                             " WHERE s.token_hash = ? AND s.last_used_at >= ?"_s,
                             {tokenDigest, expiryCutoff()});
    if (!query.next())
        return std::nullopt;
    const User user = userFrom(query);
    // A mark 59 minutes old is left alone and one 61 minutes old is rewritten. Up to an hour of
    // use can go unrecorded, which is small against the 30 idle days.
    if (query.value(3).toString() < isoBefore(lastUseResolutionSecs)) {
        // Reads go on when writes cannot (a full disk); the mark is taken at the next use.
        try {
            runSql(m_db, u"UPDATE sessions SET last_used_at = ? WHERE token_hash = ?"_s,
                   {nowIso(), tokenDigest});
        } catch (const StoreError &error) {
            qCWarning(lcStore) << "session use not recorded:" << error.what();
        }
    }
    return user;
}

bool UserStore::removeSession(const QByteArray &tokenDigest)
{
    return runSql(m_db, u"DELETE FROM sessions WHERE token_hash = ?"_s, {tokenDigest})
               .numRowsAffected() > 0;
}

int UserStore::removeExpiredSessions()
{
    // Strictly older than the cutoff, the complement of the >= in userForSession(): for the same
    // cutoff, no session is both accepted and deleted.
    return runSql(m_db, u"DELETE FROM sessions WHERE last_used_at < ?"_s, {expiryCutoff()})
        .numRowsAffected();
}

} // namespace zarimok::server
