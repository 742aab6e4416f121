#pragma once

#include <QHostAddress>
#include <QObject>
#include <QWebSocketServer>
#include <memory>

class QSslCertificate;
class QSslKey;
class QTcpServer;

namespace zarimok::server {

class Router;

// The REST interface and the gateway's WebSocket upgrade at "/ws", on one port. Stops
// accepting while the open connections reach what the process may hold, so a crowd of
// sockets slows new clients down instead of starving the ones already served.
class ServiceHttpServer : public QObject
{
    Q_OBJECT

public:
    explicit ServiceHttpServer(const Router &router, QObject *parent = nullptr);
    ~ServiceHttpServer() override;

    // Serve HTTPS and WSS with this certificate and key; call before listen().
    void useTls(const QSslCertificate &certificate, const QSslKey &key);
    // The port listened on, or 0 on failure.
    quint16 listen(const QHostAddress &address, quint16 port);

    bool hasPendingWebSocketConnections() const;
    std::unique_ptr<QWebSocket> nextPendingWebSocketConnection();

Q_SIGNALS:
    void newWebSocketConnection();

private:
    void onNewConnection();
    void onSocketGone();

    const Router &m_router;
    QTcpServer *m_server = nullptr;
    QWebSocketServer m_webSockets;
    qsizetype m_openSockets = 0;
    qsizetype m_socketCap = 0;
    // Alive while the count may change; it goes first, so sockets deleted while this object
    // is torn down do not call back into it.
    QObject m_socketWatch;
};

// Raises the process's open-file limit to what the system allows, for many clients.
void raiseOpenFileLimit();

} // namespace zarimok::server
