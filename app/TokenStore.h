#pragma once

#include <QObject>
#include <QString>

namespace QKeychain {
class Job;
}

namespace zarimok {

// The session token in the platform's protected per-user credential storage, under
// "zarimok.token". Every operation is asynchronous and reports through a signal; operations
// run one after another in the order they were asked for.
//
// Where the system has no secret service the token is kept nowhere: the caller holds it for
// this run only. The token itself never reaches a log.
class TokenStore : public QObject
{
    Q_OBJECT

public:
    static constexpr QLatin1StringView tokenKey{"zarimok.token"};
    static constexpr QLatin1StringView defaultService{"Zarimok"};

    explicit TokenStore(QObject *parent = nullptr);
    // `service` names the credential collection; tests use their own.
    explicit TokenStore(const QString &service, QObject *parent = nullptr);

    // Reads the stored token; answers with loaded(). A removal that failed earlier is
    // finished first, and its token is never read.
    void load();
    // Stores the token; answers with saved(). Once stored, a new token replaces whatever an
    // earlier failed removal left behind, so that removal is no longer due.
    void save(const QString &token);
    // Removes the stored token; answers with cleared(). A failed removal is tried again by
    // the next load().
    void clear();

    // False once the system turned out to have no usable secret service.
    bool isPersistent() const { return m_persistent; }
    // Whether a removal failed and the next load() finishes it instead of reading a token.
    bool isRemovalPending() const;

Q_SIGNALS:
    // The stored token, or an empty text when there is none or it cannot be read.
    void loaded(const QString &token);
    // Whether the token now lives in the credential storage.
    void saved(bool stored);
    // Whether no token is left in the credential storage.
    void cleared(bool removed);

private:
    void prepare(QKeychain::Job *job);
    void finishPendingRemoval();
    void noteFailure(QKeychain::Job *job, QLatin1StringView operation);
    bool hasNoBackend(const QKeychain::Job &job) const;

    QString m_service;
    bool m_persistent = true;
    // A secret service answered this store once: if it is gone later, what it holds is
    // still there, so a removal that cannot reach it has failed.
    bool m_backendAnswered = false;
};

} // namespace zarimok
