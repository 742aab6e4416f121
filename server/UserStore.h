#pragma once

#include "Records.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <optional>

namespace zarimok::server {

// Accounts and their sessions.
class UserStore
{
public:
    explicit UserStore(QSqlDatabase db)
        : m_db(std::move(db))
    {
    }

    struct Credentials
    {
        User user;
        QByteArray passwordHash;
    };

    // What keeps a new account from being made.
    enum class Conflict {
        None,
        EmailTaken,    // compared case-insensitively
        UsernameTaken, // compared by usernameKey()
    };
    Conflict conflictFor(const QString &username, const QString &email) const;
    struct NewAccount
    {
        std::optional<User> user;
        Conflict conflict = Conflict::None;
    };
    // The account and its first session, both or neither; no user when there is a conflict.
    NewAccount createUser(const QString &username, const QString &email,
                          const QByteArray &passwordHash, const QByteArray &tokenDigest);
    std::optional<Credentials> findByEmail(const QString &email) const;
    std::optional<User> findById(const QString &userId) const;

    void addSession(const QByteArray &tokenDigest, const QString &userId);
    // The session's user while it is in use; each use pushes its expiry back.
    std::optional<User> userForSession(const QByteArray &tokenDigest) const;
    // True when a session with this digest existed.
    bool removeSession(const QByteArray &tokenDigest);
    // Deletes the sessions unused for longer than the limit; returns how many.
    int removeExpiredSessions();

private:
    QSqlDatabase m_db;
};

} // namespace zarimok::server
