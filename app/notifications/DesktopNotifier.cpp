/*
 * Sends notifications over D-Bus and turns the service's signals back into the caller's keys.
 * notify() sends the call and returns; the id the service assigns arrives later and is entered in
 * two mirrored hashes. Clicks and closings look their id up there, so an id without an entry is
 * ignored.
 */
#include "DesktopNotifier.h"

#include "AppLogging.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>

namespace zarimok {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

// The program's icon, by the name its desktop entry installs it under.
QString iconName()
{
    const QString desktopName = QGuiApplication::desktopFileName();
    return desktopName.isEmpty() ? QStringLiteral("zarimok") : desktopName;
}

} // namespace

DesktopNotifier::DesktopNotifier(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    m_bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onClosed(uint, uint)));
}

void DesktopNotifier::notify(const QString &key, const QString &summary, const QString &body,
                             bool replace)
{
    // Id 0 asks the service for a new notification, so an unknown key needs no case of its own.
    const uint replaces = replace ? m_idByKey.value(key, 0) : 0;
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    // Actions come in pairs of identifier and label; onActionInvoked() answers only to this
    // identifier.
    const QStringList actions{QStringLiteral("default"), QStringLiteral("Aç")};
    const QVariantMap hints{{QStringLiteral("desktop-entry"), iconName()},
                            {QStringLiteral("category"), QStringLiteral("im.received")}};
    call << QStringLiteral("Zarimok") << replaces << iconName() << summary << body << actions
         << hints << -1;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, key](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    qCInfo(lcNotifications).noquote()
                        << u"No desktop notification shown: " + reply.error().message();
                    return;
                }
                // The old id goes first: a replacement may come back under the same id, and
                // removing it after the inserts would drop the new entry. If the key held 7 and
                // the reply is 9, 7 no longer leads to it.
                m_keyById.remove(m_idByKey.value(key, 0));
                m_idByKey.insert(key, reply.value());
                m_keyById.insert(reply.value(), key);
            });
}

void DesktopNotifier::onActionInvoked(uint id, const QString &action)
{
    if (action != u"default" || !m_keyById.contains(id))
        return;
    Q_EMIT activated(m_keyById.value(id));
}

void DesktopNotifier::onClosed(uint id, uint)
{
    // An id that notify() has already superseded gives an empty key here, so closing it leaves the
    // newer entry alone.
    const QString key = m_keyById.take(id);
    if (!key.isEmpty() && m_idByKey.value(key) == id)
        m_idByKey.remove(key);
}

} // namespace zarimok
