/*
 * Takes the notification service's bus name on a connection of its own, so a client that calls the
 * service reaches this object instead. The constructor sets up connection, object and name in
 * turn. Notify() then files each call with the id it returned, and click() takes such an id to
 * send the signals a real click would cause. leave() gives up name and object, and the destructor
 * closes the connection as well.
 */
#include "NotificationServiceStandIn.h"

namespace zarimok::test {

namespace {
const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString objectPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

NotificationServiceStandIn::NotificationServiceStandIn()
    : m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                 QStringLiteral("notification-stand-in")))
{
    m_registered = m_connection.isConnected() &&
                   m_connection.registerObject(objectPath, this,
                                               QDBusConnection::ExportAllSlots |
                                                   QDBusConnection::ExportAllSignals) &&
                   m_connection.registerService(serviceName);
}

NotificationServiceStandIn::~NotificationServiceStandIn()
{
    leave();
    QDBusConnection::disconnectFromBus(QStringLiteral("notification-stand-in"));
}

void NotificationServiceStandIn::leave()
{
    // Makes a second call harmless, such as the destructor's after a test has already called
    // leave().
    if (!m_registered)
        return;
    m_connection.unregisterService(serviceName);
    m_connection.unregisterObject(objectPath);
    m_registered = false;
}

void NotificationServiceStandIn::click(uint id)
{
    Q_EMIT ActionInvoked(id, QStringLiteral("default"));
    // The service closes a notification once it was clicked (reason 2: dismissed).
    Q_EMIT NotificationClosed(id, 2);
}

uint NotificationServiceStandIn::Notify(const QString &appName, uint replacesId,
                                        const QString &appIcon, const QString &summary,
                                        const QString &body, const QStringList &actions,
                                        const QVariantMap &hints, int timeout)
{
    // A replacement keeps its id and a new notification gets the next: from m_lastId 0, a new call
    // returns 1, replacing 1 returns 1 again, and the next new one returns 2.
    const uint id = replacesId != 0 ? replacesId : ++m_lastId;
    m_calls.append({appName, replacesId, appIcon, summary, body, actions, hints, timeout, id});
    return id;
}

QStringList NotificationServiceStandIn::GetCapabilities() const
{
    return {QStringLiteral("actions"), QStringLiteral("body")};
}

} // namespace zarimok::test
