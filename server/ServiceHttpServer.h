#pragma once

#include "Router.h"

#include <QAbstractHttpServer>

namespace zarimok::server {

// The REST interface and the gateway's WebSocket upgrade at "/ws", on one port.
class ServiceHttpServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    explicit ServiceHttpServer(const Router &router, QObject *parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    static void send(const QHttpServerRequest &request, QTcpSocket *socket, const HttpReply &reply);

    const Router &m_router;
};

} // namespace zarimok::server
