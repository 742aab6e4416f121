#pragma once

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>

namespace zarimok {

// Desktop notifications through the freedesktop notification service on the session bus.
// Every call is asynchronous, so the user interface never waits for the service; with no
// service on the bus nothing is shown and nothing fails. Each notification belongs to a key
// (a conversation, a room) so that a later one can replace it instead of stacking.
class DesktopNotifier : public QObject
{
    Q_OBJECT

public:
    explicit DesktopNotifier(QDBusConnection bus, QObject *parent = nullptr);

    // Shows a notification for `key` whose default action activates it; it replaces the one
    // shown for `key` before when `replace` is set and that one is still known.
    void notify(const QString &key, const QString &summary, const QString &body, bool replace);

Q_SIGNALS:
    // The user clicked the notification shown for `key`.
    void activated(const QString &key);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &action);
    void onClosed(uint id, uint reason);

private:
    QDBusConnection m_bus;
    // The service's id of the latest notification per key, and the other way round.
    QHash<QString, uint> m_idByKey;
    QHash<uint, QString> m_keyById;
};

} // namespace zarimok
