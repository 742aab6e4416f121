/*
 * Passes JSON events to the other server instances through PostgreSQL notifications. publish()
 * stamps an event with this instance's id and notifies the shared channel; an event too large for
 * a notification is stored in relayed_events and its id is sent instead. onNotification() drops
 * this instance's own events, fetches stored ones by id and emits received(). Until listen() has
 * succeeded, publish() does nothing.
 */
#include "EventRelay.h"

#include "Database.h"
#include "Identifiers.h"
#include "ServerLog.h"
#include "Sql.h"

#include <QDateTime>
#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

namespace {

const QString channelName = u"zarimok_events"_s;
// PostgreSQL refuses a notification payload of 8,000 bytes or more.
constexpr qsizetype largestNotification = 7'900;
// Every listening instance has read a kept event long before this.
constexpr int keptEventSecs = 120;

} // namespace

EventRelay::EventRelay(Database &database, QString instanceId, QObject *parent)
    : QObject(parent)
    , m_database(database)
    , m_instanceId(std::move(instanceId))
{
}

bool EventRelay::listen()
{
    m_listener = m_database.listenerConnection();
    if (!m_listener.isValid() || !m_listener.isOpen())
        return false;
    QSqlDriver *driver = m_listener.driver();
    connect(driver, &QSqlDriver::notification, this, &EventRelay::onNotification);
    m_listening = driver->subscribeToNotification(channelName);
    if (!m_listening)
        qCCritical(lcStore) << "cannot LISTEN for other instances' events";
    return m_listening;
}

void EventRelay::publish(QJsonObject event)
{
    if (!m_listening)
        return;
    // A notification reaches every listener on the channel, the sending instance's own included;
    // this mark lets it recognise and drop the echo.
    event.insert(u"from"_s, m_instanceId);
    QString payload = QString::fromUtf8(QJsonDocument(event).toJson(QJsonDocument::Compact));
    // Measured in UTF-8 bytes, not QString characters: 4,000 letters such as ş take 8,000 bytes
    // and do not fit.
    if (payload.toUtf8().size() > largestNotification) {
        const QString id = newIdentifier();
        // Stored before the notification goes out, so that a receiver finds the row when it looks
        // up the id.
        runSql(m_database.connection(),
               u"INSERT INTO relayed_events (id, payload, created_at) VALUES (?, ?, ?)"_s,
               {id, payload, nowIso()});
        payload =
            QString::fromUtf8(QJsonDocument(QJsonObject{{u"from"_s, m_instanceId}, {u"kept"_s, id}})
                                  .toJson(QJsonDocument::Compact));
    }
    // The function form accepts bound values, which the NOTIFY statement does not.
    runSql(m_database.connection(), u"SELECT pg_notify(?, ?)"_s, {channelName, payload});
}

void EventRelay::forgetOldEvents()
{
    // At 12:05:00 UTC the cutoff is 12:03:00, and rows created before it go.
    const QString cutoff =
        QDateTime::currentDateTimeUtc().addSecs(-keptEventSecs).toString(Qt::ISODateWithMs);
    runSql(m_database.connection(), u"DELETE FROM relayed_events WHERE created_at < ?"_s, {cutoff});
}

void EventRelay::onNotification(const QString &channel, QSqlDriver::NotificationSource,
                                const QVariant &payload)
{
    if (channel != channelName)
        return;
    // A payload that is not a JSON object becomes an empty event, which Gateway::onRelayed()
    // ignores for want of a known kind.
    QJsonObject event = QJsonDocument::fromJson(payload.toString().toUtf8()).object();
    if (event.value("from"_L1).toString() == m_instanceId)
        return; // delivered here when it was sent
    try {
        if (const QString kept = event.value("kept"_L1).toString(); !kept.isEmpty()) {
            QSqlQuery row = runSql(m_database.connection(),
                                   u"SELECT payload FROM relayed_events WHERE id = ?"_s, {kept});
            if (!row.next()) {
                qCWarning(lcGateway) << "a relayed event was gone before it was read";
                return;
            }
            // The stored text is the complete event and takes the place of the stub that carried
            // its id.
            event = QJsonDocument::fromJson(firstText(row).toUtf8()).object();
        }
    } catch (const StoreError &error) {
        qCCritical(lcGateway) << "relayed event not read:" << error.what();
        return;
    }
    Q_EMIT received(event);
}

} // namespace zarimok::server
