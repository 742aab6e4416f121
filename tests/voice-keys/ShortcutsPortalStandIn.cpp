/*
 * Answers the GlobalShortcuts calls of a client on the session bus and lets a test fire shortcut
 * signals at it. handleMessage() is the entry point: it replies to a call at once, then respond()
 * queues the matching Response signal for a later turn of the event loop. Replies and Responses
 * meet on one path, which requestPath() derives from the caller's bus name and token.
 * CreateSession must come first for sessionPath() to hold a path to give to activate() and
 * deactivate(). Signals go out only while an event loop runs in the thread of this object.
 */
#include "ShortcutsPortalStandIn.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QTimer>

namespace zarimok::test {
namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString rootPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");

// Turns the caller's unique bus name into one path element: ":1.42" loses its colon and becomes
// "1_42", since neither ':' nor '.' may stand in an object path.
QString escapedSender(const QDBusMessage &message)
{
    QString sender = message.service().mid(1);
    return sender.replace(u'.', u'_');
}

QVariantMap optionsOf(const QDBusMessage &message)
{
    const QVariantList arguments = message.arguments();
    // The calls answered here carry their options map last, whatever comes before it, so one
    // helper serves them both.
    return arguments.isEmpty() ? QVariantMap() : qdbus_cast<QVariantMap>(arguments.last());
}

// Depends on nothing but the message, so the reply and respond() reach the same path
// independently. Sender ":1.42" with handle_token "t1" gives rootPath + "/request/1_42/t1".
QString requestPath(const QDBusMessage &message)
{
    return rootPath + QStringLiteral("/request/") + escapedSender(message) + u'/' +
           optionsOf(message).value(QStringLiteral("handle_token")).toString();
}

// BindShortcuts' a(sa{sv}), read by hand: the stand-in knows no C++ type for it.
QMap<QString, QVariantMap> shortcutsOf(const QVariant &value)
{
    QMap<QString, QVariantMap> shortcuts;
    // Must stay const: that picks the reading overloads of beginStructure() and endStructure(),
    // while the non-const ones write. Elements are consumed in order, and a repeated id keeps its
    // last properties.
    const auto argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString id;
        QVariantMap properties;
        argument.beginStructure();
        argument >> id >> properties;
        argument.endStructure();
        shortcuts.insert(id, properties);
    }
    argument.endArray();
    return shortcuts;
}

QString nextConnectionName()
{
    static int count = 0;
    return QStringLiteral("shortcuts-portal-stand-in-%1").arg(++count);
}

} // namespace

ShortcutsPortalStandIn::ShortcutsPortalStandIn(const Script &script)
    : m_script(script)
    , m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, nextConnectionName()))
{
    // The object is in place before the service name is claimed, so a client that sees the name
    // finds something behind it. SubPath also brings calls on paths below rootPath, such as the
    // session's, to handleMessage(). A failed step skips those after it.
    m_registered = m_connection.isConnected() &&
                   m_connection.registerVirtualObject(rootPath, this, QDBusConnection::SubPath) &&
                   m_connection.registerService(service);
}

ShortcutsPortalStandIn::~ShortcutsPortalStandIn()
{
    m_connection.unregisterService(service);
    m_connection.unregisterObject(rootPath, QDBusConnection::UnregisterTree);
    QDBusConnection::disconnectFromBus(m_connection.name());
}

QString ShortcutsPortalStandIn::introspect(const QString &) const
{
    return {};
}

void ShortcutsPortalStandIn::respond(const QDBusMessage &call, uint response,
                                     const QVariantMap &results)
{
    // The Response follows the method's reply, as the portal sends them.
    const QString path = requestPath(call);
    QTimer::singleShot(0, this, [this, path, response, results] {
        QDBusMessage signal = QDBusMessage::createSignal(
            path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal << response << results;
        m_connection.send(signal);
    });
}

void ShortcutsPortalStandIn::sendShortcutSignal(const QString &name, const QString &id,
                                                const QString &sessionPath)
{
    QDBusMessage signal = QDBusMessage::createSignal(rootPath, shortcutsInterface, name);
    // The C++ types fix the D-Bus signature, osta{sv}: a plain QString for the session would be
    // sent as a string, not an object path.
    signal << QVariant::fromValue(QDBusObjectPath(sessionPath)) << id << qulonglong(1234)
           << QVariantMap();
    m_connection.send(signal);
}

void ShortcutsPortalStandIn::activate(const QString &id, const QString &sessionPath)
{
    sendShortcutSignal(QStringLiteral("Activated"), id, sessionPath);
}

void ShortcutsPortalStandIn::deactivate(const QString &id, const QString &sessionPath)
{
    sendShortcutSignal(QStringLiteral("Deactivated"), id, sessionPath);
}

bool ShortcutsPortalStandIn::handleMessage(const QDBusMessage &message,
                                           const QDBusConnection &connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    // Any call on a session gets an empty reply and changes nothing here: m_sessionPath and
    // m_bound stay as they were.
    if (message.interface() == QLatin1String("org.freedesktop.portal.Session")) {
        connection.send(message.createReply());
        return true;
    }
    if (message.interface() != shortcutsInterface)
        return false;
    const QDBusObjectPath request(requestPath(message));
    if (message.member() == QLatin1String("CreateSession")) {
        // Built from session_handle_token, not the request's handle_token. A second CreateSession
        // overwrites the path, so sessionPath() names the latest session.
        m_sessionPath = rootPath + QStringLiteral("/session/") + escapedSender(message) + u'/' +
                        optionsOf(message).value(QStringLiteral("session_handle_token")).toString();
        connection.send(message.createReply(QVariant::fromValue(request)));
        respond(message, 0, {{QStringLiteral("session_handle"), m_sessionPath}});
        return true;
    }
    if (message.member() == QLatin1String("BindShortcuts")) {
        // Counted and recorded before the outcome is chosen, so a refused bind raises bindCount()
        // too. m_bound is replaced, not merged: keys missing from the new call disappear.
        ++m_bindCount;
        m_bound = shortcutsOf(message.arguments().value(1));
        connection.send(message.createReply(QVariant::fromValue(request)));
        // A refusal still gets a normal method reply; only the Response's code, 2 instead of 0,
        // tells the client.
        respond(message, m_script.refuseBind ? 2 : 0, {});
        return true;
    }
    return false;
}

} // namespace zarimok::test
