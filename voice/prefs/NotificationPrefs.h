#pragma once

#include <QObject>
#include <QStringView>
#include <QtQml/qqmlregistration.h>

namespace zarimok {

inline constexpr QStringView kDesktopNotificationsKey = u"zarimok.notifications.desktop";

// Whether direct messages and mentions raise desktop notifications: on unless the user
// turned them off. Read when needed; there is no cache.
bool loadDesktopNotifications();
void saveDesktopNotifications(bool on);

// The switch "Masaüstü bildirimleri" in the account settings.
class NotificationSettings : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool desktopNotifications READ desktopNotifications WRITE setDesktopNotifications
                   NOTIFY desktopNotificationsChanged)

public:
    explicit NotificationSettings(QObject *parent = nullptr);

    bool desktopNotifications() const { return m_desktopNotifications; }
    void setDesktopNotifications(bool on);

Q_SIGNALS:
    void desktopNotificationsChanged();

private:
    bool m_desktopNotifications;
};

} // namespace zarimok
