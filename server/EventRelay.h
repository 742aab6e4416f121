#pragma once

#include <QJsonObject>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlDriver>

namespace zarimok::server {

class Database;

// Carries gateway events between the instances that share one PostgreSQL database: NOTIFY on
// one channel, which every instance LISTENs to on a connection of its own. PostgreSQL keeps
// each sender's notifications in commit order, so one instance's events arrive in the order
// it sent them. On SQLite there is one instance and nothing to carry.
class EventRelay : public QObject
{
    Q_OBJECT

public:
    EventRelay(Database &database, QString instanceId, QObject *parent = nullptr);

    // True once listening: the database is shared and events are carried.
    bool isShared() const { return m_listening; }
    bool listen();
    // Sends `event` to every other instance.
    void publish(QJsonObject event);
    // Drops events kept for their size once every instance has long read them.
    void forgetOldEvents();

Q_SIGNALS:
    // An event from another instance.
    void received(const QJsonObject &event);

private:
    void onNotification(const QString &channel, QSqlDriver::NotificationSource source,
                        const QVariant &payload);

    Database &m_database;
    QSqlDatabase m_listener;
    QString m_instanceId;
    bool m_listening = false;
};

} // namespace zarimok::server
