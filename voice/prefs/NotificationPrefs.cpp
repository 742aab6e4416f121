/*
 * Keeps the desktop notification switch in the same settings store as the voice preferences, under
 * its own key. NotificationSettings reads the store once, when constructed, then answers from its
 * own copy and writes each change through.
 */
#include "NotificationPrefs.h"

#include "VoicePrefs.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNotificationPrefs, "zarimok.notifications.prefs", QtInfoMsg)

namespace zarimok {

bool loadDesktopNotifications()
{
    const QVariant stored = preferencesStore().value(kDesktopNotificationsKey.toString());
    // Anything but a stored "off" leaves them on.
    return !stored.isValid() || stored.toString() != u"false";
}

void saveDesktopNotifications(bool on)
{
    QSettings store = preferencesStore();
    store.setValue(kDesktopNotificationsKey.toString(),
                   on ? QStringLiteral("true") : QStringLiteral("false"));
    // Writes out now, so that the status below covers this change.
    store.sync();
    if (store.status() != QSettings::NoError)
        qCWarning(lcNotificationPrefs)
            << "the notification switch could not be stored:" << store.status();
}

NotificationSettings::NotificationSettings(QObject *parent)
    : QObject(parent)
    , m_desktopNotifications(loadDesktopNotifications())
{
}

void NotificationSettings::setDesktopNotifications(bool on)
{
    if (on == m_desktopNotifications)
        return;
    // Set before the signal, so that handlers reading the property see the new value.
    m_desktopNotifications = on;
    saveDesktopNotifications(on);
    Q_EMIT desktopNotificationsChanged();
}

} // namespace zarimok
