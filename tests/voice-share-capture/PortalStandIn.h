#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QVariantMap>

namespace zarimok::test {

// A scripted stand-in for the desktop portal's screen cast, written from the portal's
// documented interface: each call made through a Request answers with the reply (the
// request's path, from the caller's handle_token) and then the Request's Response signal.
// It owns "org.freedesktop.portal.Desktop" on a connection of its own.
class PortalStandIn : public QDBusVirtualObject
{
    Q_OBJECT

public:
    struct Script
    {
        uint cursorModes = 7;
        // Start answers with response 1, as when the user cancels the platform's picker.
        bool cancelStart = false;
        // Start stays unanswered until answerStart().
        bool holdStart = false;
        // CreateSession fails with a D-Bus error.
        bool refuseCreateSession = false;
        uint sourceType = 2;
        uint nodeId = 42;
    };

    explicit PortalStandIn(const Script &script);
    ~PortalStandIn() override;

    bool isRegistered() const { return m_registered; }
    // Every method call received, in order.
    const QList<QDBusMessage> &calls() const { return m_calls; }
    QStringList callNames() const;
    QDBusMessage lastCall(const QString &member) const;
    QString sessionPath() const { return m_sessionPath; }

    // The portal closes the session (the user stopped it from the platform's controls).
    void closeSession();
    // Answers a held Start with success.
    void answerStart();

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    QString requestPath(const QDBusMessage &message) const;
    void respond(const QDBusMessage &call, uint response, const QVariantMap &results);

    Script m_script;
    QDBusConnection m_connection;
    bool m_registered = false;
    QList<QDBusMessage> m_calls;
    QString m_sessionPath;
    QDBusMessage m_heldStart;
    int m_remoteEnds[2] = {-1, -1};
};

} // namespace zarimok::test
