/*
 * Assembles the running service and takes it apart again. start() builds from the bottom up, with
 * the database first, then the stores, the routes, and the HTTP server and gateway, because later
 * parts hold references to earlier ones; only then does it open the port. Requests flow from the
 * HTTP server through the router to handlers sharing one ServiceContext, while upgraded sockets
 * are passed to the gateway. The destructor releases these parts in reverse.
 */
#include "Service.h"

#include "Gateway.h"
#include "RouteGroups.h"
#include "Router.h"
#include "ServerLog.h"
#include "ServiceContext.h"
#include "ServiceHttpServer.h"
#include "Sql.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslKey>
#include <QThread>
#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

namespace {

// Sign-ins and registrations waiting for a hashing thread; more are refused at once.
constexpr int passwordQueueMax = 32;
// Each hash maps, fills and unmaps 64 MiB. Past four threads sign-ins per second stop rising,
// while the unmapping (which interrupts every thread of the process) stalls the event loop
// for everyone else: on 15 cores, 14 threads answered a tenth of the requests four did.
constexpr int passwordThreadsMax = 4;

} // namespace

// The lower bound guarantees a hashing thread: 1 core gives 0, raised to 1; 4 cores give 3; 16
// give 15, cut to 4. Storage and network stay untouched until start().
Service::Service(ServerOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
    // One core stays with the event loop.
    , m_passwords(std::clamp(QThread::idealThreadCount() - 1, 1, passwordThreadsMax),
                  passwordQueueMax)
{
}

Service::~Service()
{
    // The gateway and the HTTP server use the stores; they go first.
    m_gateway.reset();
    // The HTTP server refers to the router, and the router's handlers and authenticator reach into
    // the context, hence this order.
    m_http.reset();
    m_router.reset();
    m_context.reset();
}

bool Service::start(QString *error)
{
    const bool opened = m_options.databaseUrl.isEmpty()
                            ? m_database.open(m_options.dataDir, error)
                            : m_database.openPostgresql(m_options.databaseUrl, error);
    if (!opened)
        return false;
    const QSqlDatabase db = m_database.connection();
    // The initialisers follow the field order of ServiceContext, and the rate limiters after them
    // keep their defaults. All stores share one connection. The events object is a child of this
    // service, so the context does not own it.
    m_context.reset(new ServiceContext{UserStore(db), ChannelStore(db), MessageStore(db),
                                       DmStore(db), m_options.liveKit, new ServiceEvents(this),
                                       &m_passwords, MessageEdits(db)});
    m_router = std::make_unique<Router>([this](const QByteArray &tokenDigest) {
        return m_context->users.userForSession(tokenDigest);
    });
    addAuthRoutes(*m_router, *m_context);
    addChannelRoutes(*m_router, *m_context);
    addMessageRoutes(*m_router, *m_context);
    addDmRoutes(*m_router, *m_context);
    addMediaRoutes(*m_router, *m_context);
    addMessageEditRoutes(*m_router, *m_context);
    // Sweeping at start as well means a service restarted more often than every six hours still
    // clears old sessions.
    sweepExpiredSessions();
    connect(&m_sessionSweep, &QTimer::timeout, this, &Service::sweepExpiredSessions);
    m_sessionSweep.start(std::chrono::hours(6));

    m_http = std::make_unique<ServiceHttpServer>(*m_router);
    m_gateway = std::make_unique<Gateway>(*m_context, m_database);
    connect(m_http.get(), &ServiceHttpServer::newWebSocketConnection, this, [this] {
        // One signal may stand for several waiting sockets, so the queue is emptied each time.
        while (m_http->hasPendingWebSocketConnections())
            m_gateway->accept(m_http->nextPendingWebSocketConnection());
    });
    // TLS has to be set up before listening, since useTls() replaces the underlying server object.
    if (!m_options.tlsCertificateFile.isEmpty() && !setUpTls(error))
        return false;
    // With port 0 requested, this is the port the system picked. A result of 0 means failure.
    m_port = m_http->listen(m_options.bindAddress, m_options.port);
    if (m_port == 0) {
        *error = u"cannot listen on %1:%2"_s.arg(m_options.bindText).arg(m_options.port);
        return false;
    }
    return true;
}

QString Service::origin() const
{
    const QString scheme = m_options.tlsCertificateFile.isEmpty() ? u"http"_s : u"https"_s;
    const QString host = m_options.bindAddress.protocol() == QAbstractSocket::IPv6Protocol
                             ? u'[' + m_options.bindText + u']'
                             : m_options.bindText;
    return scheme + u"://"_s + host + u':' + QString::number(m_port);
}

void Service::sweepExpiredSessions()
{
    try {
        if (const int removed = m_context->users.removeExpiredSessions(); removed > 0)
            qCInfo(lcServer) << "removed" << removed << "expired sessions";
    } catch (const StoreError &error) {
        // An exception must not escape into Qt's event loop, which calls this from the timer. A
        // failed sweep is only logged, does not stop start(), and is tried again at the next tick.
        qCWarning(lcServer) << "expired sessions not removed:" << error.what();
    }
}

bool Service::setUpTls(QString *error)
{
    QFile certificateFile(m_options.tlsCertificateFile);
    QFile keyFile(m_options.tlsKeyFile);
    if (!certificateFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        *error = u"cannot read the TLS certificate or key"_s;
        return false;
    }
    const QList<QSslCertificate> chain = QSslCertificate::fromDevice(&certificateFile);
    // The constructor must be told the algorithm and yields a null key when it does not fit, so
    // RSA is tried first and elliptic curve second.
    QSslKey key(&keyFile, QSsl::Rsa);
    if (key.isNull()) {
        // The first attempt has read the file to its end; without rewinding, the second would find
        // nothing.
        keyFile.seek(0);
        key = QSslKey(&keyFile, QSsl::Ec);
    }
    if (chain.isEmpty() || key.isNull()) {
        *error = u"the TLS certificate or key is not valid PEM"_s;
        return false;
    }
    m_http->useTls(chain.constFirst(), key);
    return true;
}

} // namespace zarimok::server
