/*
 * Tracks connections as one counted row per user and instance, and the instances themselves by
 * heartbeat. A user is online while a row exists, whatever its instance, so connecting and
 * disconnecting compare row existence around their change. claimSilent removes only the instance's
 * registry row; its presence rows go through removeInstance.
 */
#include "PresenceRoster.h"

#include "Identifiers.h"
#include "Sql.h"

#include <QDateTime>
#include <QSet>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

bool PresenceRoster::connected(const QString &userId)
{
    // Must be read before the insert, after which the user has a row in either case.
    const bool wasOnline = isOnline(userId);
    runSql(m_db,
           u"INSERT INTO presence (user_id, instance_id, connections) VALUES (?, ?, 1)"
           " ON CONFLICT (user_id, instance_id)"
           " DO UPDATE SET connections = presence.connections + 1"_s,
           {userId, m_instanceId});
    return !wasOnline;
}

bool PresenceRoster::disconnected(const QString &userId)
{
    runSql(m_db,
           u"UPDATE presence SET connections = connections - 1"
           " WHERE user_id = ? AND instance_id = ?"_s,
           {userId, m_instanceId});
    // isOnline looks for a row and ignores its count, so a row at zero has to go. With two
    // connections here, the first disconnect leaves a count of 1 and returns false; the second
    // deletes the row and returns true unless another instance has one.
    runSql(m_db,
           u"DELETE FROM presence WHERE user_id = ? AND instance_id = ? AND connections <= 0"_s,
           {userId, m_instanceId});
    return !isOnline(userId);
}

bool PresenceRoster::isOnline(const QString &userId) const
{
    return runSql(m_db, u"SELECT 1 FROM presence WHERE user_id = ? LIMIT 1"_s, {userId}).next();
}

QStringList PresenceRoster::onlineAmong(const QStringList &userIds) const
{
    QSet<QString> online;
    // One query reads the whole roster instead of one per user. The result keeps the order of
    // userIds.
    QSqlQuery rows = runSql(m_db, u"SELECT DISTINCT user_id FROM presence"_s);
    while (rows.next())
        online.insert(firstText(rows));
    QStringList among;
    for (const QString &userId : userIds) {
        if (online.contains(userId))
            among.append(userId);
    }
    return among;
}

QStringList PresenceRoster::removeInstance(const QString &instanceId)
{
    QStringList users;
    // The users are collected before the delete, since these rows are what links them to the
    // instance.
    QSqlQuery rows =
        runSql(m_db, u"SELECT user_id FROM presence WHERE instance_id = ?"_s, {instanceId});
    while (rows.next())
        users.append(firstText(rows));
    runSql(m_db, u"DELETE FROM presence WHERE instance_id = ?"_s, {instanceId});
    QStringList offline;
    for (const QString &userId : users) {
        // A user who is also connected through another instance still has a row there and is left
        // out.
        if (!isOnline(userId))
            offline.append(userId);
    }
    return offline;
}

void PresenceRoster::clear()
{
    runSql(m_db, u"DELETE FROM presence"_s);
}

void InstanceRegistry::beat()
{
    runSql(m_db,
           u"INSERT INTO instances (id, heartbeat_at) VALUES (?, ?)"
           " ON CONFLICT (id) DO UPDATE SET heartbeat_at = excluded.heartbeat_at"_s,
           {m_instanceId, nowIso()});
}

void InstanceRegistry::stopBeating()
{
    // Older than any heartbeat: the next sweep of another instance takes it.
    runSql(m_db, u"UPDATE instances SET heartbeat_at = '' WHERE id = ?"_s, {m_instanceId});
}

QStringList InstanceRegistry::claimSilent(int silenceSecs)
{
    // Heartbeats are compared as text, which follows time order only while both sides have the
    // same UTC format. With 30 seconds of silence at 12:00:40 the cutoff is 12:00:10: a heartbeat
    // of 12:00:05 is silent, one of 12:00:20 is not.
    const QString cutoff =
        QDateTime::currentDateTimeUtc().addSecs(-silenceSecs).toString(Qt::ISODateWithMs);
    QStringList silent;
    QSqlQuery rows = runSql(m_db, u"SELECT id FROM instances WHERE heartbeat_at < ? AND id <> ?"_s,
                            {cutoff, m_instanceId});
    while (rows.next())
        silent.append(firstText(rows));
    QStringList claimed;
    for (const QString &instanceId : silent) {
        // The cutoff is tested again in the delete, so an instance that has beaten since the
        // select keeps its row. No affected row means that it did, or that another caller took it
        // first.
        if (runSql(m_db, u"DELETE FROM instances WHERE id = ? AND heartbeat_at < ?"_s,
                   {instanceId, cutoff})
                .numRowsAffected() > 0)
            claimed.append(instanceId);
    }
    return claimed;
}

} // namespace zarimok::server
