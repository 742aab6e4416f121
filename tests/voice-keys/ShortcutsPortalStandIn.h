#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QVariantMap>

namespace zarimok::test {

// A scripted stand-in for the desktop portal's GlobalShortcuts, written from the portal's
// documented interface: CreateSession and BindShortcuts answer with their Request's path
// and then its Response; the test presses and lets go of a bound shortcut with
// activate() and deactivate(). It owns "org.freedesktop.portal.Desktop" on a connection of
// its own.
class ShortcutsPortalStandIn : public QDBusVirtualObject
{
    Q_OBJECT

public:
    struct Script
    {
        // BindShortcuts answers with response 2, as when the desktop refuses.
        bool refuseBind = false;
    };

    explicit ShortcutsPortalStandIn(const Script &script);
    ~ShortcutsPortalStandIn() override;

    bool isRegistered() const { return m_registered; }
    QString sessionPath() const { return m_sessionPath; }
    // The shortcuts of the last BindShortcuts: id -> its properties.
    QMap<QString, QVariantMap> boundShortcuts() const { return m_bound; }
    int bindCount() const { return m_bindCount; }

    void activate(const QString &id, const QString &sessionPath);
    void deactivate(const QString &id, const QString &sessionPath);

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    void respond(const QDBusMessage &call, uint response, const QVariantMap &results);
    void sendShortcutSignal(const QString &name, const QString &id, const QString &sessionPath);

    Script m_script;
    QDBusConnection m_connection;
    bool m_registered = false;
    QString m_sessionPath;
    QMap<QString, QVariantMap> m_bound;
    int m_bindCount = 0;
};

} // namespace zarimok::test
