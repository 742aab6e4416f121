#pragma once

#include <QHostAddress>
#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

// A gateway inside the test process: accepts connections on loopback, records every text
// frame per connection and sends whatever the test scripts.
class ScriptedGatewayServer : public QObject
{
public:
    ScriptedGatewayServer()
        : m_server(QStringLiteral("scripted gateway"), QWebSocketServer::NonSecureMode)
    {
        connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
            while (QWebSocket *socket = m_server.nextPendingConnection()) {
                const qsizetype index = connections.size();
                connections.append(socket);
                requests.append(socket->request());
                received.append(QStringList());
                connect(socket, &QWebSocket::textMessageReceived, this,
                        [this, index](const QString &text) { received[index].append(text); });
            }
        });
    }

    bool listen(quint16 port = 0) { return m_server.listen(QHostAddress::LocalHost, port); }
    quint16 port() const { return m_server.serverPort(); }
    QUrl origin() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
    }

    QWebSocket *latest() const { return connections.isEmpty() ? nullptr : connections.last(); }
    QStringList latestReceived() const
    {
        return received.isEmpty() ? QStringList() : received.last();
    }

    void sendText(const QString &text) { latest()->sendTextMessage(text); }
    void sendBinary(const QByteArray &data) { latest()->sendBinaryMessage(data); }

    // Ends every open connection as a service restart would, but keeps listening.
    void dropConnections()
    {
        for (QWebSocket *socket : std::as_const(connections))
            socket->close(QWebSocketProtocol::CloseCodeGoingAway);
    }

    // Goes away entirely: no more listening, every connection ended.
    void stop()
    {
        m_server.close();
        dropConnections();
    }

    QList<QWebSocket *> connections;
    QList<QNetworkRequest> requests;
    QList<QStringList> received;

private:
    QWebSocketServer m_server;
};
