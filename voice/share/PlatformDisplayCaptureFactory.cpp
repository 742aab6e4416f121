/*
 * Chooses between portal and X11 capture from one asynchronous D-Bus query and the Qt platform
 * name. The constructor sends the query, its reply settles m_probe and emits portalProbed(), and
 * createCapture() acts on whatever is known when it is called. The choice can therefore change
 * between two calls, while captures already made are unaffected.
 */
#include "PlatformDisplayCaptureFactory.h"

#include "PortalDisplayCapture.h"
#include "ShareCaptureLog.h"
#include "X11DisplayCapture.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>

namespace zarimok {

PlatformDisplayCaptureFactory::PlatformDisplayCaptureFactory(QObject *parent)
    : PlatformDisplayCaptureFactory(QDBusConnection::sessionBus(), QGuiApplication::platformName(), parent)
{
}

PlatformDisplayCaptureFactory::PlatformDisplayCaptureFactory(const QDBusConnection &bus, const QString &platformName,
                                                             QObject *parent)
    : QObject(parent)
    , m_bus(bus)
    , m_platformName(platformName)
{
    // Without a bus the probe is settled inside the constructor and portalProbed() is never
    // emitted, so check portalAnswered() before waiting for the signal.
    if (!m_bus.isConnected()) {
        m_probe = Probe::Absent;
        qCInfo(lcShareCapture) << "no session bus, so no desktop portal";
        return;
    }
    // Reading the interface's version asks exactly what is needed: a portal that is
    // running (or starts on demand) and serves screen casts.
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.portal.ScreenCast") << QStringLiteral("version");
    // The watcher is a child of the factory and the factory is the connection's context, so a
    // reply that comes after its destruction touches nothing.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        if (reply.isError()) {
            m_probe = Probe::Absent;
            qCInfo(lcShareCapture).noquote() << "no desktop portal screen cast:" << reply.error().message();
        } else {
            m_probe = Probe::Found;
            qCInfo(lcShareCapture) << "desktop portal screen cast, version" << reply.value().variant().toUInt();
        }
        Q_EMIT portalProbed();
    });
}

// On "xcb" a pending probe gives X11, and Portal once it is found. On "wayland" a pending probe
// gives Portal, and None once it is absent.
PlatformDisplayCaptureFactory::Kind PlatformDisplayCaptureFactory::kind() const
{
    if (m_probe == Probe::Found)
        return Kind::Portal;
    if (m_platformName == QLatin1String("xcb"))
        return Kind::X11;
    // Elsewhere (Wayland) only the portal can capture; while its answer is pending it is
    // tried, and a missing one then fails the start.
    return m_probe == Probe::Pending ? Kind::Portal : Kind::None;
}

std::unique_ptr<DisplayCapture> PlatformDisplayCaptureFactory::createCapture()
{
    switch (kind()) {
    case Kind::Portal:
        qCInfo(lcShareCapture) << "sharing through the desktop portal"
                               << (m_probe == Probe::Found ? "(it answered)" : "(its answer is pending)");
        return std::make_unique<PortalDisplayCapture>(m_bus);
    case Kind::X11:
        qCInfo(lcShareCapture) << "sharing through X11 with our own picker"
                               << (m_probe == Probe::Pending ? "(the portal has not answered yet)"
                                                             : "(no desktop portal)");
        return std::make_unique<X11DisplayCapture>();
    case Kind::None:
        break;
    }
    // Reached only for Kind::None; callers have to handle the null.
    qCInfo(lcShareCapture) << "no screen capture on platform" << m_platformName << "without a desktop portal";
    return nullptr;
}

} // namespace zarimok
