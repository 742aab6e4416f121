#include "ServiceHttpServer.h"

#include "HttpConnection.h"
#include "ServerLog.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSslServer>
#include <QTcpServer>
#include <QWebSocket>
#include <functional>
#include <sys/resource.h>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

namespace {

// File descriptors kept for the database, its journal and the process itself.
constexpr rlim_t reservedDescriptors = 64;
constexpr int tlsHandshakeTimeoutMs = 10'000;

// One open socket in the count, for as long as the socket lives. It is the socket's child, so it
// goes with the socket whoever owns it by then: the WebSocket side takes an upgraded socket over
// and drops every connection made to its signals, `destroyed` included.
class SocketTicket : public QObject
{
public:
    SocketTicket(QTcpSocket *socket, std::function<void()> release)
        : QObject(socket)
        , m_release(std::move(release))
    {
    }
    ~SocketTicket() override { m_release(); }

private:
    std::function<void()> m_release;
};

// A soft limit of 1024 gives 960 sockets. Limits under 128 count as 128, so the cap never drops
// below 64 and the subtraction cannot wrap. The constructor reads this once, so
// raiseOpenFileLimit() helps only if it ran before.
qsizetype socketCap()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 16'384;
    return qsizetype(std::max<rlim_t>(limit.rlim_cur, 2 * reservedDescriptors) -
                     reservedDescriptors);
}

} // namespace

// A process may lift its soft limit up to the hard one without special rights. On failure the old
// limit simply stays.
void raiseOpenFileLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max)
        return;
    limit.rlim_cur = limit.rlim_max;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
        qCInfo(lcServer) << "open-file limit stays at its soft value";
}

// The WebSocket server runs in non-secure mode even under TLS, because its sockets arrive already
// decrypted by the QSslServer.
ServiceHttpServer::ServiceHttpServer(const Router &router, QObject *parent)
    : QObject(parent)
    , m_router(router)
    , m_webSockets(QCoreApplication::applicationName() + u'/' +
                       QCoreApplication::applicationVersion(),
                   QWebSocketServer::NonSecureMode)
    , m_socketCap(socketCap())
{
    connect(&m_webSockets, &QWebSocketServer::newConnection, this,
            &ServiceHttpServer::newWebSocketConnection);
}

ServiceHttpServer::~ServiceHttpServer() = default;

void ServiceHttpServer::useTls(const QSslCertificate &certificate, const QSslKey &key)
{
    auto *server = new QSslServer(this);
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    server->setSslConfiguration(configuration);
    server->setHandshakeTimeout(tlsHandshakeTimeoutMs);
    // Signals are connected in listen(), so nothing has to be moved over from the old server.
    delete m_server;
    m_server = server;
}

quint16 ServiceHttpServer::listen(const QHostAddress &address, quint16 port)
{
    if (!m_server)
        m_server = new QTcpServer(this);
    // With TLS this signal comes once the handshake is done and the socket is queued, whereas
    // newConnection comes earlier. The unique connection keeps a repeated listen() from handling
    // sockets twice.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this,
            &ServiceHttpServer::onNewConnection, Qt::UniqueConnection);
    if (!m_server->listen(address, port))
        return 0;
    return m_server->serverPort();
}

bool ServiceHttpServer::hasPendingWebSocketConnections() const
{
    return m_webSockets.hasPendingConnections();
}

std::unique_ptr<QWebSocket> ServiceHttpServer::nextPendingWebSocketConnection()
{
    QWebSocket *socket = m_webSockets.nextPendingConnection();
    // Qt makes the socket a child of the WebSocket server; clearing the parent leaves the returned
    // pointer as sole owner. With none waiting, that pointer is null.
    if (socket)
        socket->setParent(nullptr);
    return std::unique_ptr<QWebSocket>(socket);
}

void ServiceHttpServer::onNewConnection()
{
    while (m_server->hasPendingConnections()) {
        QTcpSocket *socket = m_server->nextPendingConnection();
        ++m_openSockets;
        new SocketTicket(socket, [this, watch = QPointer<QObject>(&m_socketWatch)] {
            if (watch)
                onSocketGone();
        });
        auto *connection = new HttpConnection(socket, m_router, this);
        connect(connection, &HttpConnection::webSocketUpgrade, this, [this](QTcpSocket *upgraded) {
            upgraded->setParent(&m_webSockets);
            // Gateway frames are small and often far apart: Nagle's algorithm would hold one
            // back until the client's delayed acknowledgement, tens of milliseconds later.
            upgraded->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            m_webSockets.handleConnection(upgraded);
            // The handshake is already in the socket's buffer; nothing else will signal it.
            Q_EMIT upgraded->readyRead();
        });
    }
    if (m_openSockets >= m_socketCap) {
        qCWarning(lcHttp) << "open connections reached" << m_openSockets
                          << "; new ones wait until some close";
        m_server->pauseAccepting();
    }
}

void ServiceHttpServer::onSocketGone()
{
    // With a cap of 960, the 960th socket pauses accepting and the next close, down to 959,
    // resumes it.
    if (--m_openSockets < m_socketCap)
        m_server->resumeAccepting();
}

} // namespace zarimok::server
