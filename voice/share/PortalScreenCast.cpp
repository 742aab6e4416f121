/*
 * Walks the desktop portal's screen cast protocol over D-Bus, one asynchronous step at a time,
 * until it can hand out a PipeWire descriptor and node id. start() reads the cursor modes, then
 * CreateSession, SelectSources and Start go through call(), whose real results come later as a
 * Response signal to requestAnswered(), which launches the next step. openRemote() finishes with a
 * plain method call. m_step records which answer is awaited, so replies that no longer match it
 * are ignored. Cancellation, failure and a session closed by the portal all pass through close(),
 * which returns to Idle before the matching signal is emitted.
 */
#include "PortalScreenCast.h"

#include "ShareCaptureLog.h"
#include "media/PortalRequestPath.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace zarimok {
namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString screenCastInterface = QStringLiteral("org.freedesktop.portal.ScreenCast");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// Source types are bits: 1 | 2 = 3 offers monitors and windows in the same picker.
constexpr uint sourceMonitor = 1;
constexpr uint sourceWindow = 2;
constexpr uint cursorEmbedded = 2;
constexpr uint persistNone = 0;
constexpr uint responseCancelled = 1;

// One stream of the Start answer: a(ua{sv}).
struct PortalStream
{
    uint nodeId = 0;
    QVariantMap properties;
};

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalStream &stream)
{
    argument.beginStructure();
    argument >> stream.nodeId >> stream.properties;
    argument.endStructure();
    return argument;
}

// Gives an empty list when the value is missing or has another signature, which openRemote()
// reports as a failure. The signature is checked first because the reads below assume exactly that
// layout.
QList<PortalStream> streamsOf(const QVariant &value)
{
    QList<PortalStream> streams;
    if (!value.canConvert<QDBusArgument>())
        return streams;
    const auto argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a(ua{sv})"))
        return streams;
    argument.beginArray();
    while (!argument.atEnd()) {
        PortalStream stream;
        argument >> stream;
        streams.append(stream);
    }
    argument.endArray();
    return streams;
}

// The session handle comes as a string in the answer (an object path in newer portals).
QString pathOf(const QVariant &value)
{
    // The exact type is compared as well, so only a real object path takes this branch. A missing
    // value falls through to an empty string, which the caller treats as no session.
    if (value.canConvert<QDBusObjectPath>() && value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

PortalScreenCast::PortalScreenCast(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
}

PortalScreenCast::~PortalScreenCast()
{
    close();
}

void PortalScreenCast::start()
{
    // A start during a running attempt is ignored; after close() the step is Idle again and a new
    // one may begin.
    if (m_step != Step::Idle)
        return;
    m_step = Step::CreatingSession;
    // The cursor modes decide SelectSources' options; read them first.
    QDBusMessage get = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    get << screenCastInterface << QStringLiteral("AvailableCursorModes");
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        // close() may have run while the reply was on its way; going on would create a session
        // nobody asked for.
        if (m_step != Step::CreatingSession)
            return;
        // Version 1 portals have no such property: the cursor stays as the portal draws it.
        m_cursorModes = reply.isError() ? 0 : reply.value().variant().toUInt();
        // The session's token is separate from the request's handle_token, and both draw on one
        // counter: on a fresh object this is zarimok_session1, and call() then uses zarimok2 for
        // the request.
        call(Step::CreatingSession, QStringLiteral("CreateSession"), {},
             {{QStringLiteral("session_handle_token"),
               QStringLiteral("zarimok_session%1").arg(++m_tokenCounter)}});
    });
}

// Sends one request-style portal method, with `options` as its last argument. The method's own
// reply only names the request object; the outcome arrives in requestAnswered().
void PortalScreenCast::call(Step step, const QString &method, QVariantList arguments,
                            QVariantMap options)
{
    m_step = step;
    const QString token = QStringLiteral("zarimok%1").arg(++m_tokenCounter);
    options.insert(QStringLiteral("handle_token"), token);
    forgetRequest();
    m_requestPath = portalRequestPath(m_bus, token);
    // Connected before the message is sent, because the Response may arrive ahead of the method's
    // reply; the path can be worked out beforehand from the token.
    m_bus.connect(portalService, m_requestPath, requestInterface, QStringLiteral("Response"), this,
                  SLOT(requestAnswered(uint, QVariantMap)));

    QDBusMessage message =
        QDBusMessage::createMethodCall(portalService, portalPath, screenCastInterface, method);
    arguments.append(options);
    message.setArguments(arguments);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, step, method](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                const QDBusPendingReply<QDBusObjectPath> reply = *w;
                // If the Response came first, m_step has moved on and m_requestPath may belong to
                // the next request, which the code below would otherwise replace with this old
                // path.
                if (m_step != step)
                    return;
                if (reply.isError()) {
                    fail(method + QStringLiteral(" refused: ") + reply.error().message());
                    return;
                }
                // Portals older than the handle_token convention answer on a path of their own.
                const QString path = reply.value().path();
                if (path != m_requestPath) {
                    forgetRequest();
                    m_requestPath = path;
                    m_bus.connect(portalService, m_requestPath, requestInterface,
                                  QStringLiteral("Response"), this,
                                  SLOT(requestAnswered(uint, QVariantMap)));
                }
            });
}

void PortalScreenCast::requestAnswered(uint response, const QVariantMap &results)
{
    // An answered request is finished. Clearing its path first keeps the close() calls below from
    // sending Close to it.
    forgetRequest();
    if (response == responseCancelled) {
        qCInfo(lcShareCapture) << "the portal's picker was cancelled";
        close();
        Q_EMIT cancelled();
        return;
    }
    if (response != 0) {
        fail(QStringLiteral("the portal ended the request (response %1)").arg(response));
        return;
    }
    switch (m_step) {
    case Step::CreatingSession:
        m_sessionPath = pathOf(results.value(QStringLiteral("session_handle")));
        if (m_sessionPath.isEmpty()) {
            fail(QStringLiteral("the portal gave no session"));
            return;
        }
        // Watched from the moment the session exists, so that the portal ending it is noticed
        // during the remaining steps too, not only while streaming.
        m_bus.connect(portalService, m_sessionPath, sessionInterface, QStringLiteral("Closed"),
                      this, SLOT(sessionClosed(QVariantMap)));
        selectSources();
        break;
    case Step::SelectingSources:
        call(Step::Starting, QStringLiteral("Start"),
             {QVariant::fromValue(QDBusObjectPath(m_sessionPath)), QString()}, {});
        break;
    case Step::Starting:
        openRemote(results);
        break;
    default:
        break;
    }
}

void PortalScreenCast::selectSources()
{
    QVariantMap options{{QStringLiteral("types"), sourceMonitor | sourceWindow},
                        {QStringLiteral("multiple"), false},
                        {QStringLiteral("persist_mode"), persistNone}};
    // A mask of 3 contains the embedded bit and sets the option; 1 or 0 does not, and the portal's
    // default applies.
    if (m_cursorModes & cursorEmbedded)
        options.insert(QStringLiteral("cursor_mode"), cursorEmbedded);
    call(Step::SelectingSources, QStringLiteral("SelectSources"),
         {QVariant::fromValue(QDBusObjectPath(m_sessionPath))}, options);
}

void PortalScreenCast::openRemote(const QVariantMap &startResults)
{
    const QList<PortalStream> streams = streamsOf(startResults.value(QStringLiteral("streams")));
    if (streams.isEmpty()) {
        fail(QStringLiteral("the portal started no stream"));
        return;
    }
    // SelectSources asked for `multiple` = false, so the first stream is the one picked. A portal
    // that omits source_type is taken to share a monitor.
    const PortalStream stream = streams.first();
    const uint sourceType =
        stream.properties.value(QStringLiteral("source_type"), sourceMonitor).toUInt();
    m_step = Step::OpeningRemote;
    // This method returns the descriptor in its reply, with no request object or Response, so it
    // bypasses call() and guards itself with its own step.
    QDBusMessage message = QDBusMessage::createMethodCall(
        portalService, portalPath, screenCastInterface, QStringLiteral("OpenPipeWireRemote"));
    message << QVariant::fromValue(QDBusObjectPath(m_sessionPath)) << QVariantMap();
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, stream, sourceType](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
                if (m_step != Step::OpeningRemote)
                    return;
                if (reply.isError() || !reply.value().isValid()) {
                    fail(QStringLiteral("no PipeWire remote: ") + reply.error().message());
                    return;
                }
                m_step = Step::Streaming;
                qCInfo(lcShareCapture) << "portal stream on PipeWire node" << stream.nodeId
                                       << "source type" << sourceType;
                // The descriptor closes with the last copy of its QDBusUnixFileDescriptor; a
                // receiver that needs it for longer has to keep a copy or duplicate it.
                Q_EMIT streamReady(reply.value(), stream.nodeId, sourceType);
            });
}

void PortalScreenCast::sessionClosed(const QVariantMap &)
{
    qCInfo(lcShareCapture) << "the portal closed the screen cast session";
    // The session is already gone on the portal's side; with the path cleared, close() does not
    // send it another Close.
    m_sessionPath.clear();
    close();
    Q_EMIT closed();
}

void PortalScreenCast::fail(const QString &reason)
{
    qCInfo(lcShareCapture).noquote() << "portal screen cast failed:" << reason;
    close();
    Q_EMIT failed(reason);
}

// With `dismiss` the portal is also asked to close the request, which takes down a picker still on
// screen. Without it only the subscription ends, as for a request that was answered or replaced.
void PortalScreenCast::forgetRequest(bool dismiss)
{
    if (m_requestPath.isEmpty())
        return;
    if (dismiss) {
        m_bus.asyncCall(QDBusMessage::createMethodCall(portalService, m_requestPath,
                                                       requestInterface, QStringLiteral("Close")));
    }
    m_bus.disconnect(portalService, m_requestPath, requestInterface, QStringLiteral("Response"),
                     this, SLOT(requestAnswered(uint, QVariantMap)));
    m_requestPath.clear();
}

// Can be called in any step and repeatedly, since empty paths are skipped. It emits nothing
// itself; callers signal the reason afterwards.
void PortalScreenCast::close()
{
    forgetRequest(true);
    if (!m_sessionPath.isEmpty()) {
        m_bus.disconnect(portalService, m_sessionPath, sessionInterface, QStringLiteral("Closed"),
                         this, SLOT(sessionClosed(QVariantMap)));
        m_bus.asyncCall(QDBusMessage::createMethodCall(portalService, m_sessionPath,
                                                       sessionInterface, QStringLiteral("Close")));
        m_sessionPath.clear();
    }
    // Replies still in flight find a step other than their own and return without acting.
    m_step = Step::Idle;
}

} // namespace zarimok
