#pragma once

#include "HttpReply.h"
#include "HttpRequestParser.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

class QTcpSocket;

namespace zarimok::server {

class Router;

// One client's HTTP/1.1 connection: reads requests within the size limits and deadlines,
// answers them one at a time in order, keeps the connection for the next one unless asked
// to close, and hands a gateway upgrade on untouched.
class HttpConnection : public QObject
{
    Q_OBJECT

public:
    HttpConnection(QTcpSocket *socket, const Router &router, QObject *parent = nullptr);
    ~HttpConnection() override;

Q_SIGNALS:
    // A WebSocket upgrade for the gateway: the socket with the request still unread in it.
    // From here on it belongs to whoever takes it.
    void webSocketUpgrade(QTcpSocket *socket);
    // The socket closed; the connection deletes itself.
    void finished();

private:
    enum class Phase {
        Reading,  // waiting for (the rest of) a request
        Handling, // a reply is being worked out
        Draining, // refused; reading and dropping what the client still sends, then closing
        Closing,  // the last answer is being written
    };

    void onReadyRead();
    void readRequests();
    void startRequest();
    void onRequestComplete();
    void onRequestFailed(int status);
    void handOver();
    void dispatch();
    void reply(const HttpReply &reply, bool close);
    void drain();
    void onFinished();

    QPointer<QTcpSocket> m_socket;
    const Router &m_router;
    HttpRequestParser m_parser;
    QByteArray m_input;
    Phase m_phase = Phase::Reading;
    bool m_continueSent = false;
    QTimer m_idleTimer;
    QTimer m_requestTimer;
    QTimer m_drainTimer;
    qint64 m_drained = 0;
};

} // namespace zarimok::server
