#pragma once

#include "Records.h"

#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <QWebSocket>
#include <memory>

namespace zarimok::server {

// One client's WebSocket: turns text frames into JSON objects with an `op`, answers frames it
// cannot read with ERROR, and remembers who identified on it.
class GatewayConnection : public QObject
{
    Q_OBJECT

public:
    explicit GatewayConnection(std::unique_ptr<QWebSocket> socket, QObject *parent = nullptr);
    ~GatewayConnection() override;

    bool isIdentified() const { return m_identified; }
    const User &user() const { return m_user; }
    void identify(const User &user);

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

    std::unique_ptr<QWebSocket> m_socket;
    QTimer m_identifyDeadline;
    User m_user;
    bool m_identified = false;
    bool m_closed = false;
};

// The text of one outbound frame.
QString frameText(const QJsonObject &frame);

} // namespace zarimok::server
