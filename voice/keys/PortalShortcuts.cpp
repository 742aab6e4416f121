/*
 * Drives the GlobalShortcuts portal through a chain of asynchronous steps. bind stores the keys
 * and, the first time, asks for a session; the answer to that request leads to BindShortcuts, and
 * the answer to that one makes the source active. Both requests go through call, and
 * requestAnswered uses m_step to tell which one was answered. At most one request is listened to
 * at a time. A refusal at either step is final: later binds store their keys but send nothing.
 */
#include "PortalShortcuts.h"

#include "KeyNames.h"
#include "KeysLog.h"
#include "media/PortalRequestPath.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace zarimok {
namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

// One shortcut of BindShortcuts: (sa{sv}).
struct PortalShortcut
{
    QString id;
    QVariantMap properties;
};

// The field order here is the wire order, id before properties, and the reading operator below has
// to match it.
QDBusArgument &operator<<(QDBusArgument &argument, const PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

// Shortcuts are only sent here, but registering the type with QtDBus needs both operators.
const QDBusArgument &operator>>(const QDBusArgument &argument, PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

// Text the desktop can show beside the shortcut. Every id other than the first two gets the deafen
// wording, so a new id needs a branch of its own.
QString describe(const QString &id)
{
    if (id == QLatin1String("pushToTalk"))
        return QStringLiteral("Bas-konuş");
    if (id == QLatin1String("mute"))
        return QStringLiteral("Mikrofonu aç/kapat");
    return QStringLiteral("Kulaklığı aç/kapat");
}

// The session handle comes as a string in the answer (an object path in newer portals).
QString pathOf(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace
} // namespace zarimok

Q_DECLARE_METATYPE(zarimok::PortalShortcut)

namespace zarimok {

PortalShortcuts::PortalShortcuts(const QDBusConnection &bus, QObject *parent)
    : GlobalKeySource(parent)
    , m_bus(bus)
{
    // Both types have to be registered before bindShortcuts can put a list of shortcuts into a
    // message.
    qDBusRegisterMetaType<PortalShortcut>();
    qDBusRegisterMetaType<QList<PortalShortcut>>();
    // Matched by path and session, not by the portal's name: a match on a name waits for
    // its owner to be looked up, and a press that comes first would be lost.
    m_bus.connect(QString(), portalPath, shortcutsInterface, QStringLiteral("Activated"), this,
                  SLOT(shortcutActivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
    m_bus.connect(QString(), portalPath, shortcutsInterface, QStringLiteral("Deactivated"), this,
                  SLOT(shortcutDeactivated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
}

// Closing the session ends its shortcuts on the desktop's side. The call is sent without waiting
// for a reply, and is skipped when no session was ever granted.
PortalShortcuts::~PortalShortcuts()
{
    forgetRequest();
    if (!m_sessionPath.isEmpty())
        m_bus.asyncCall(QDBusMessage::createMethodCall(portalService, m_sessionPath,
                                                       sessionInterface, QStringLiteral("Close")));
}

// Can be called in any step. While the session is still being created it only replaces m_keys, and
// requestAnswered binds whatever is stored by then. Once a session exists, each call with keys
// sends a fresh BindShortcuts for the same session.
void PortalShortcuts::bind(const QHash<QString, QString> &keys)
{
    m_keys.clear();
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        if (!it.value().isEmpty())
            m_keys.insert(it.key(), it.value());
    }
    // With no keys left the session stays open, but the handlers for Activated and Deactivated
    // ignore ids that m_keys doesn't hold.
    if (m_step == Step::Failed || m_keys.isEmpty())
        return;
    if (m_sessionPath.isEmpty()) {
        // Any step but Idle means a session request is already on its way, and a second one would
        // create a second session. The counter also serves the request tokens: the first bind uses
        // zarimok_keys1 for the session and zarimok_keys_request2 for the request.
        if (m_step == Step::Idle)
            call(Step::CreatingSession, QStringLiteral("CreateSession"), {},
                 {{QStringLiteral("session_handle_token"),
                   QStringLiteral("zarimok_keys%1").arg(++m_tokenCounter)}});
        return;
    }
    bindShortcuts();
}

void PortalShortcuts::bindShortcuts()
{
    QList<PortalShortcut> shortcuts;
    for (auto it = m_keys.begin(); it != m_keys.end(); ++it) {
        QVariantMap properties{{QStringLiteral("description"), describe(it.key())}};
        const QString trigger = portalTrigger(it.value());
        // A key without a trigger text is still offered, only without a preference, which leaves
        // the choice of key to the desktop.
        if (!trigger.isEmpty())
            properties.insert(QStringLiteral("preferred_trigger"), trigger);
        shortcuts.append({it.key(), properties});
    }
    call(Step::Binding, QStringLiteral("BindShortcuts"),
         {QVariant::fromValue(QDBusObjectPath(m_sessionPath)), QVariant::fromValue(shortcuts),
          QString()},
         {});
}

// Sends one portal method and moves to the step that waits for its answer. The method's direct
// reply only tells whether the request was accepted; the outcome comes later as a Response signal
// to requestAnswered.
void PortalShortcuts::call(Step step, const QString &method, QVariantList arguments,
                           QVariantMap options)
{
    m_step = step;
    const QString token = QStringLiteral("zarimok_keys_request%1").arg(++m_tokenCounter);
    options.insert(QStringLiteral("handle_token"), token);
    // Drops the previous request's subscription, so a late answer to it can't be taken for the
    // answer to this step.
    forgetRequest();
    m_requestPath = portalRequestPath(m_bus, token);
    // Subscribed before the call goes out, because the Response may arrive as soon as the portal
    // has the request.
    m_bus.connect(portalService, m_requestPath, requestInterface, QStringLiteral("Response"), this,
                  SLOT(requestAnswered(uint, QVariantMap)));

    QDBusMessage message =
        QDBusMessage::createMethodCall(portalService, portalPath, shortcutsInterface, method);
    // The options map is the last argument of both portal methods, so it is added here, after
    // handle_token is in it.
    arguments.append(options);
    message.setArguments(arguments);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, method](QDBusPendingCallWatcher *w) {
                w->deleteLater();
                const QDBusPendingReply<QDBusObjectPath> reply = *w;
                if (!reply.isError())
                    return;
                // No portal, or one without global shortcuts: keys work in our window only.
                qCInfo(lcKeys) << "global shortcuts portal refused" << method
                               << reply.error().name();
                forgetRequest();
                m_step = Step::Failed;
                setBound(false);
            });
}

// Response 0 means success; any other code means that the user cancelled or the request ended in
// some other way.
void PortalShortcuts::requestAnswered(uint response, const QVariantMap &results)
{
    forgetRequest();
    if (response != 0) {
        qCInfo(lcKeys) << "global shortcuts portal answered" << response;
        m_step = Step::Failed;
        setBound(false);
        return;
    }
    if (m_step == Step::CreatingSession) {
        m_sessionPath = pathOf(results.value(QStringLiteral("session_handle")));
        // The keys may have been cleared while the session was being created. Back in Idle with a
        // session path set, the next bind goes straight to BindShortcuts.
        if (m_keys.isEmpty())
            m_step = Step::Idle;
        else
            bindShortcuts();
        return;
    }
    if (m_step == Step::Binding) {
        m_step = Step::Bound;
        setBound(true);
    }
}

void PortalShortcuts::shortcutActivated(const QDBusObjectPath &session, const QString &id,
                                        qulonglong, const QVariantMap &)
{
    // The signal match names no session, so activations that belong to other sessions are filtered
    // out here.
    if (session.path() == m_sessionPath && m_keys.contains(id))
        Q_EMIT pressed(id);
}

void PortalShortcuts::shortcutDeactivated(const QDBusObjectPath &session, const QString &id,
                                          qulonglong, const QVariantMap &)
{
    if (session.path() == m_sessionPath && m_keys.contains(id))
        Q_EMIT released(id);
}

// Signals only a real change. A rebind leaves m_bound true while its answer is awaited, so
// isActive doesn't flicker.
void PortalShortcuts::setBound(bool bound)
{
    if (std::exchange(m_bound, bound) != bound)
        Q_EMIT activeChanged();
}

// Does nothing when no request is pending, so every path may call it without checking first.
void PortalShortcuts::forgetRequest()
{
    if (m_requestPath.isEmpty())
        return;
    m_bus.disconnect(portalService, m_requestPath, requestInterface, QStringLiteral("Response"),
                     this, SLOT(requestAnswered(uint, QVariantMap)));
    m_requestPath.clear();
}

} // namespace zarimok
