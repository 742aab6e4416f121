#pragma once

#include <QSqlDatabase>
#include <QStringList>

namespace zarimok::server {

// Who has a gateway connection, and on which instance: a count per user and instance in the
// database, so that presence is the whole service's when several instances share it.
class PresenceRoster
{
public:
    PresenceRoster(QSqlDatabase db, QString instanceId)
        : m_db(std::move(db))
        , m_instanceId(std::move(instanceId))
    {
    }

    // Counts one more connection of the user here; true when it is the user's first anywhere.
    bool connected(const QString &userId);
    // Counts one off; true when the user has no connection anywhere any more.
    bool disconnected(const QString &userId);
    bool isOnline(const QString &userId) const;
    QStringList onlineAmong(const QStringList &userIds) const;
    // Forgets the instance's rows; gives the users who are offline now.
    QStringList removeInstance(const QString &instanceId);
    // Forgets every row: a lone instance starting after a crash.
    void clear();

private:
    QSqlDatabase m_db;
    QString m_instanceId;
};

// The instances that share the database, each with the time of its last heartbeat.
class InstanceRegistry
{
public:
    InstanceRegistry(QSqlDatabase db, QString instanceId)
        : m_db(std::move(db))
        , m_instanceId(std::move(instanceId))
    {
    }

    void beat();
    // Makes this instance's rows fair game for the others at once: it is stopping.
    void stopBeating();
    // Instances silent for `silenceSecs` or more. Each is handed to one caller only: the one
    // whose call removed its row clears up after it.
    QStringList claimSilent(int silenceSecs);

private:
    QSqlDatabase m_db;
    QString m_instanceId;
};

} // namespace zarimok::server
