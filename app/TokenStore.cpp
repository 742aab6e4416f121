#include "TokenStore.h"

#include "AppLogging.h"

#include <QSettings>
#include <qt6keychain/keychain.h>

namespace zarimok {

namespace {

bool isMissingBackend(QKeychain::Error error)
{
    // Without a secret service qtkeychain answers OtherError (the D-Bus call fails) or, on
    // some builds, NoBackendAvailable.
    return error == QKeychain::OtherError || error == QKeychain::NoBackendAvailable ||
           error == QKeychain::NotImplemented;
}

// A removal that failed is remembered outside the credential storage (only the fact, never
// the token), so that the next start finishes it before reading anything.
QString pendingRemovalKey(const QString &service)
{
    return u"pendingRemoval/" + service;
}

bool removalPending(const QString &service)
{
    const QSettings settings(QStringLiteral("Zarimok"), QStringLiteral("token-store"));
    return settings.value(pendingRemovalKey(service)).toBool();
}

void setRemovalPending(const QString &service, bool pending)
{
    QSettings settings(QStringLiteral("Zarimok"), QStringLiteral("token-store"));
    if (pending)
        settings.setValue(pendingRemovalKey(service), true);
    else
        settings.remove(pendingRemovalKey(service));
}

} // namespace

TokenStore::TokenStore(QObject *parent)
    : TokenStore(QString(defaultService), parent)
{
}

TokenStore::TokenStore(const QString &service, QObject *parent)
    : QObject(parent)
    , m_service(service)
{
}

void TokenStore::prepare(QKeychain::Job *job)
{
    job->setKey(QString(tokenKey));
    // A plain-text copy in a settings file is exactly what this store must never make.
    job->setInsecureFallback(false);
    job->setAutoDelete(true);
    // Connected before the caller's handler, so that it already knows.
    connect(job, &QKeychain::Job::finished, this, [this](QKeychain::Job *finished) {
        const QKeychain::Error error = finished->error();
        if (error == QKeychain::NoError || error == QKeychain::EntryNotFound)
            m_backendAnswered = true;
    });
}

bool TokenStore::hasNoBackend(const QKeychain::Job &job) const
{
    return !m_backendAnswered && isMissingBackend(job.error());
}

void TokenStore::noteFailure(QKeychain::Job *job, QLatin1StringView operation)
{
    // errorString() describes the backend's failure; it never contains the secret.
    if (hasNoBackend(*job)) {
        if (m_persistent) {
            qCWarning(lcTokenStore).noquote()
                << u"No secret service is available (" + job->errorString() +
                       u"); the session token is kept for this run only and written nowhere.";
        }
        m_persistent = false;
        return;
    }
    qCWarning(lcTokenStore).noquote()
        << "Could not" << operation << "the session token:" << job->errorString();
}

bool TokenStore::isRemovalPending() const
{
    return removalPending(m_service);
}

void TokenStore::load()
{
    if (removalPending(m_service)) {
        finishPendingRemoval();
        return;
    }
    auto *job = new QKeychain::ReadPasswordJob(m_service, this);
    prepare(job);
    connect(job, &QKeychain::Job::finished, this, [this](QKeychain::Job *finished) {
        auto *read = static_cast<QKeychain::ReadPasswordJob *>(finished);
        switch (read->error()) {
        case QKeychain::NoError:
            qCDebug(lcTokenStore) << "A stored session token was found.";
            Q_EMIT loaded(read->textData());
            return;
        case QKeychain::EntryNotFound:
            qCDebug(lcTokenStore) << "No session token is stored.";
            break;
        default:
            noteFailure(read, QLatin1StringView("read"));
            break;
        }
        Q_EMIT loaded(QString());
    });
    job->start();
}

void TokenStore::finishPendingRemoval()
{
    qCInfo(lcTokenStore) << "Removing the session token that could not be removed last time.";
    connect(
        this, &TokenStore::cleared, this,
        [this](bool removed) {
            if (!removed)
                qCWarning(lcTokenStore) << "The session token that was signed out of is still "
                                           "stored; it is not used.";
            // A token the user signed out of never signs them in again.
            Q_EMIT loaded(QString());
        },
        Qt::SingleShotConnection);
    clear();
}

void TokenStore::save(const QString &token)
{
    auto *job = new QKeychain::WritePasswordJob(m_service, this);
    prepare(job);
    job->setTextData(token);
    connect(job, &QKeychain::Job::finished, this, [this](QKeychain::Job *finished) {
        const bool stored = finished->error() == QKeychain::NoError;
        if (stored) {
            qCDebug(lcTokenStore) << "The session token was stored.";
            // The entry now holds this sign-in's token, not the one that could not be
            // removed: finishing that removal at the next start would sign the user out.
            setRemovalPending(m_service, false);
        } else {
            noteFailure(finished, QLatin1StringView("store"));
        }
        Q_EMIT saved(stored);
    });
    job->start();
}

void TokenStore::clear()
{
    auto *job = new QKeychain::DeletePasswordJob(m_service, this);
    prepare(job);
    connect(job, &QKeychain::Job::finished, this, [this](QKeychain::Job *finished) {
        const QKeychain::Error error = finished->error();
        // Nothing stored is as good as removed; a secret service that never answered this
        // store holds nothing it stored or read.
        bool removed = error == QKeychain::NoError || error == QKeychain::EntryNotFound;
        if (removed) {
            qCDebug(lcTokenStore) << "No session token is stored any more.";
        } else {
            noteFailure(finished, QLatin1StringView("remove"));
            removed = hasNoBackend(*finished);
        }
        setRemovalPending(m_service, !removed);
        Q_EMIT cleared(removed);
    });
    job->start();
}

} // namespace zarimok
