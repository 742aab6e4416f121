#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace zarimok::test {

// A stand-in for the freedesktop notification service, written from its published interface:
// it owns "org.freedesktop.Notifications" on a connection of its own, records every Notify
// call and answers it with an id, and sends ActionInvoked when the test clicks a notification.
class NotificationServiceStandIn : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call
    {
        QString appName;
        uint replacesId = 0;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
        uint id = 0; // the id it was answered with
    };

    NotificationServiceStandIn();
    ~NotificationServiceStandIn() override;

    bool isRegistered() const { return m_registered; }
    const QList<Call> &calls() const { return m_calls; }
    // The user clicks notification `id`.
    void click(uint id);
    // The service leaves the bus.
    void leave();

public Q_SLOTS:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int timeout);
    QStringList GetCapabilities() const;

Q_SIGNALS:
    void ActionInvoked(uint id, const QString &actionKey);
    void NotificationClosed(uint id, uint reason);

private:
    QDBusConnection m_connection;
    bool m_registered = false;
    QList<Call> m_calls;
    uint m_lastId = 0;
};

} // namespace zarimok::test
