#pragma once

#include "RateLimiter.h"
#include "Records.h"

#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <QWebSocket>
#include <memory>

namespace zarimok::server {

// One client's WebSocket: turns text frames into JSON objects with an `op`, answers frames it
// cannot read with ERROR, and remembers who identified on it. It bounds what the client can
// make the server hold: frames past the rate are refused, and a client that stops reading is
// closed once its unsent frames pass a cap (its reconnect and refill bring it back).
class GatewayConnection : public QObject
{
    Q_OBJECT

public:
    explicit GatewayConnection(std::unique_ptr<QWebSocket> socket, QObject *parent = nullptr);
    ~GatewayConnection() override;

    bool isIdentified() const { return m_identified; }
    const User &user() const { return m_user; }
    const QByteArray &sessionDigest() const { return m_sessionDigest; }
    void identify(const User &user, const QByteArray &sessionDigest);

    void send(const QString &frameText);
    void sendError(const QString &text);
    // Sends ERROR and then closes.
    void refuse(const QString &text);

Q_SIGNALS:
    void frameReceived(zarimok::server::GatewayConnection *connection, const QString &op,
                       const QJsonObject &frame);
    void closed(zarimok::server::GatewayConnection *connection);

private:
    void onText(const QString &text);
    void closeForPolicy(const QString &reason);

    std::unique_ptr<QWebSocket> m_socket;
    QTimer m_identifyDeadline;
    QTimer m_closeDeadline;
    TokenBucket m_frameRate;
    int m_refusedInARow = 0;
    User m_user;
    QByteArray m_sessionDigest;
    bool m_identified = false;
    bool m_closed = false;
    bool m_closing = false;
    bool m_droppedBacklog = false;
};

// The text of one outbound frame.
QString frameText(const QJsonObject &frame);

} // namespace zarimok::server
