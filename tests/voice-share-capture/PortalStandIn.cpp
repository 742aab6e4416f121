/*
 * Answers screen cast calls on the session bus from a fixed script. A single virtual object
 * receives the calls for the portal path and everything below it, records them and dispatches on
 * interface and member. CreateSession, SelectSources and Start first get a reply naming a request
 * path, then a Response signal on that path from a later turn of the event loop, so the owning
 * thread must run one. The session path and the last Start call are kept for signals sent
 * afterwards.
 */
#include "PortalStandIn.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QTimer>

#include <sys/socket.h>
#include <unistd.h>

namespace zarimok::test {
namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString rootPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString screenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");

// Travels as the D-Bus structure (ua{sv}), and a list of them as a(ua{sv}). Both stream operators
// must keep the same field order, since it defines the signature.
struct StandInStream
{
    uint nodeId = 0;
    QVariantMap properties;
};

QDBusArgument &operator<<(QDBusArgument &argument, const StandInStream &stream)
{
    argument.beginStructure();
    argument << stream.nodeId << stream.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, StandInStream &stream)
{
    argument.beginStructure();
    argument >> stream.nodeId >> stream.properties;
    argument.endStructure();
    return argument;
}

// Turns the caller's unique name into a path element: ":1.42" becomes "1_42".
QString escapedSender(const QDBusMessage &message)
{
    QString sender = message.service().mid(1);
    return sender.replace(u'.', u'_');
}

// Takes the options from the last argument, because the arguments before them differ between
// methods.
QVariantMap optionsOf(const QDBusMessage &message)
{
    const QVariantList arguments = message.arguments();
    return arguments.isEmpty() ? QVariantMap() : qdbus_cast<QVariantMap>(arguments.last());
}

} // namespace
} // namespace zarimok::test

// The macro specialises a Qt template, so it has to stand outside the namespace, and before the
// type is first put in a QVariant.
Q_DECLARE_METATYPE(zarimok::test::StandInStream)

namespace zarimok::test {

// Each stand-in has a connection of its own, so one closing never holds up the next.
static QString nextConnectionName()
{
    // Connecting under a name already in use would return the existing connection, so the counter
    // makes each name new.
    static int count = 0;
    return QStringLiteral("portal-stand-in-%1").arg(++count);
}

PortalStandIn::PortalStandIn(const Script &script)
    : m_script(script)
    , m_connection(QDBusConnection::connectToBus(QDBusConnection::SessionBus, nextConnectionName()))
{
    qDBusRegisterMetaType<StandInStream>();
    qDBusRegisterMetaType<QList<StandInStream>>();
    // SubPath also routes calls on the request and session paths here. The service name is claimed
    // last, so the object can already answer when clients see the name.
    m_registered = m_connection.isConnected() && m_connection.registerVirtualObject(rootPath, this, QDBusConnection::SubPath)
                   && m_connection.registerService(service);
}

PortalStandIn::~PortalStandIn()
{
    m_connection.unregisterService(service);
    m_connection.unregisterObject(rootPath, QDBusConnection::UnregisterTree);
    QDBusConnection::disconnectFromBus(m_connection.name());
    // Both entries stay -1 unless OpenPipeWireRemote was called.
    for (const int fd : m_remoteEnds) {
        if (fd >= 0)
            close(fd);
    }
}

QStringList PortalStandIn::callNames() const
{
    QStringList names;
    // Keeps only the last part of the interface, giving names such as "ScreenCast.Start".
    for (const QDBusMessage &call : m_calls)
        names.append(call.interface().section(u'.', -1) + u'.' + call.member());
    return names;
}

// Searches from the newest call back; without a match the result is an invalid message.
QDBusMessage PortalStandIn::lastCall(const QString &member) const
{
    for (auto it = m_calls.crbegin(); it != m_calls.crend(); ++it) {
        if (it->member() == member)
            return *it;
    }
    return {};
}

QString PortalStandIn::introspect(const QString &) const
{
    return {};
}

// A caller ":1.42" with the token "t1" gets "/org/freedesktop/portal/desktop/request/1_42/t1". The
// caller can work out the same path and subscribe before it calls.
QString PortalStandIn::requestPath(const QDBusMessage &message) const
{
    return rootPath + QStringLiteral("/request/") + escapedSender(message) + u'/'
           + optionsOf(message).value(QStringLiteral("handle_token")).toString();
}

void PortalStandIn::respond(const QDBusMessage &call, uint response, const QVariantMap &results)
{
    // The Response follows the method's reply, as the portal sends them.
    const QString path = requestPath(call);
    QTimer::singleShot(0, this, [this, path, response, results] {
        QDBusMessage signal =
            QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal << response << results;
        m_connection.send(signal);
    });
}

bool PortalStandIn::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    // Recorded before dispatch, so refused and unhandled calls show up in calls() too.
    m_calls.append(message);
    const QString member = message.member();

    if (message.interface() == QLatin1String("org.freedesktop.DBus.Properties") && member == QLatin1String("Get")) {
        // The arguments of Get are the interface and then the property name. Properties other than
        // AvailableCursorModes are answered with 4.
        const QString property = message.arguments().value(1).toString();
        const uint value = property == QLatin1String("AvailableCursorModes") ? m_script.cursorModes : 4u;
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(value))));
        return true;
    }
    // Calls on a session or request, such as Close, are just acknowledged; no Closed signal
    // follows.
    if (message.interface() == QLatin1String("org.freedesktop.portal.Session")
        || message.interface() == QLatin1String("org.freedesktop.portal.Request")) {
        connection.send(message.createReply());
        return true;
    }
    if (message.interface() != screenCast)
        return false;

    const QDBusObjectPath request(requestPath(message));
    if (member == QLatin1String("CreateSession")) {
        if (m_script.refuseCreateSession) {
            connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotAllowed"),
                                                     QStringLiteral("screen casts are not allowed")));
            return true;
        }
        // The session path uses its own token, not handle_token. It is kept because closeSession()
        // sends its signal from there.
        m_sessionPath = rootPath + QStringLiteral("/session/") + escapedSender(message) + u'/'
                        + optionsOf(message).value(QStringLiteral("session_handle_token")).toString();
        connection.send(message.createReply(QVariant::fromValue(request)));
        respond(message, 0, {{QStringLiteral("session_handle"), m_sessionPath}});
        return true;
    }
    if (member == QLatin1String("SelectSources")) {
        connection.send(message.createReply(QVariant::fromValue(request)));
        respond(message, 0, {});
        return true;
    }
    if (member == QLatin1String("Start")) {
        connection.send(message.createReply(QVariant::fromValue(request)));
        // Stored before the branches, since answerStart() builds its request path from it, whether
        // called here or later by the test.
        m_heldStart = message;
        // A scripted cancel takes precedence over a hold.
        if (m_script.cancelStart)
            respond(message, 1, {});
        else if (!m_script.holdStart)
            answerStart();
        return true;
    }
    if (member == QLatin1String("OpenPipeWireRemote")) {
        // No PipeWire here: the remote is one end of a socket pair the stand-in holds.
        if (m_remoteEnds[0] < 0)
            socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_remoteEnds);
        // QDBusUnixFileDescriptor duplicates the descriptor, so both ends remain ours to close.
        // Later calls hand out the same end again.
        connection.send(message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(m_remoteEnds[0]))));
        return true;
    }
    return false;
}

// Sends only the Response, as the method reply went out when Start arrived. With the default
// script the result is one stream with node 42 and source_type 2.
void PortalStandIn::answerStart()
{
    const QList<StandInStream> streams{
        {m_script.nodeId, {{QStringLiteral("source_type"), m_script.sourceType}}}};
    respond(m_heldStart, 0, {{QStringLiteral("streams"), QVariant::fromValue(streams)}});
}

// Needs an earlier successful CreateSession, because the signal's path is empty until then.
void PortalStandIn::closeSession()
{
    QDBusMessage signal =
        QDBusMessage::createSignal(m_sessionPath, QStringLiteral("org.freedesktop.portal.Session"), QStringLiteral("Closed"));
    signal << QVariantMap();
    m_connection.send(signal);
}

} // namespace zarimok::test
