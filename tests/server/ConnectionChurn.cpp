/*
 * Puts the server through a fixed number of raw TCP connections, with a cap on how many are in
 * flight. start fills the free slots; a connection sends its request once connected, gathers the
 * answer in onReadyRead and finishes through end, which calls start again to refill the slot. fail
 * records the reason and also goes through end, so a failed connection still counts as finished.
 * Progress comes from socket signals, so an event loop must run.
 */
#include "ConnectionChurn.h"

#include "RawGateway.h"

#include <QTcpSocket>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::test {

namespace {

// The number follows the order of the Kind enumerators; 0 and 1 send the same handshake and differ
// only in how the connection ends.
QByteArray requestFor(int kind)
{
    switch (kind) {
    case 0:
    case 1:
        return gatewayHandshake();
    case 2:
        return "GET /users/me HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    default:
        // An upgrade without a key is not a gateway handshake.
        return "GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
               "Connection: Upgrade\r\nSec-WebSocket-Version: 13\r\n\r\n";
    }
}

} // namespace

// One connection of the churn, from its connect to its end.
class ChurnConnection : public QObject
{
public:
    ChurnConnection(ConnectionChurn::Kind kind, bool politely, QObject *parent)
        : QObject(parent)
        , m_kind(kind)
        , m_politely(politely)
    {
    }

    ConnectionChurn::Kind m_kind;
    bool m_politely;
    QTcpSocket m_socket{this};
    QByteArray m_seen;
    bool m_identifySent = false;
    bool m_closeSent = false;
    bool m_ended = false;
};

ConnectionChurn::ConnectionChurn(const QUrl &origin, int total, int concurrent, QObject *parent)
    : QObject(parent)
    , m_origin(origin)
    , m_total(total)
    , m_concurrent(concurrent)
{
}

void ConnectionChurn::start()
{
    // Opened minus finished is the number in flight: with 300 opened, 100 finished and a cap of
    // 200, nothing opens until another one ends.
    while (m_opened < m_total && m_opened - m_finished < m_concurrent)
        openNext();
}

void ConnectionChurn::openNext()
{
    // The kind changes with each connection, the way of closing with each group of four: index 5
    // gives kind 1 and, since 5 / 4 is odd, a reset. Eight in a row cover every pairing.
    const int index = m_opened++;
    auto *connection =
        new ChurnConnection(Kind(index % kindCount), (index / kindCount) % 2 == 0, this);
    QTcpSocket *socket = &connection->m_socket;
    connect(socket, &QTcpSocket::connected, connection,
            [connection] { connection->m_socket.write(requestFor(int(connection->m_kind))); });
    connect(socket, &QTcpSocket::readyRead, connection,
            [this, connection] { onReadyRead(connection); });
    connect(socket, &QTcpSocket::disconnected, connection, [this, connection] {
        // The server ends these itself once the closing handshake is through.
        if (connection->m_kind == Kind::GatewayServerCloses && connection->m_closeSent)
            end(connection);
        else
            fail(connection, u"the server hung up before answering"_s);
    });
    // An error raised while still connected is left to the disconnected handler, which can tell an
    // expected hang-up from a failure. A refused connect has no such signal after it, so it is
    // failed here.
    connect(socket, &QTcpSocket::errorOccurred, connection, [this, connection] {
        if (connection->m_socket.state() != QAbstractSocket::ConnectedState)
            fail(connection, connection->m_socket.errorString());
    });
    socket->connectToHost(m_origin.host(), quint16(m_origin.port()));
}

void ConnectionChurn::onReadyRead(ChurnConnection *connection)
{
    QByteArray &seen = connection->m_seen;
    seen += connection->m_socket.readAll();
    // The first read may hold only part of the status line, so the prefix is cut to what has
    // arrived: "HTT" passes and waits for more.
    if (!seen.startsWith(QByteArray("HTTP/1.1 ").left(seen.size()))) {
        fail(connection, u"not an HTTP answer: "_s + QString::fromLatin1(seen.left(40)));
        return;
    }
    const bool answered = seen.contains("\r\n\r\n");
    switch (connection->m_kind) {
    case Kind::GatewayClientHangsUp:
        if (answered && seen.startsWith("HTTP/1.1 101"))
            end(connection);
        break;
    case Kind::GatewayServerCloses:
        if (answered && seen.startsWith("HTTP/1.1 101") && !connection->m_identifySent) {
            connection->m_identifySent = true;
            connection->m_socket.write(clientTextFrame(R"({"op":"IDENTIFY","token":"yok"})"));
        } else if (seen.contains("\"ERROR\"") && !connection->m_closeSent) {
            // Answer the server's close frame so that it hangs up at once.
            connection->m_closeSent = true;
            connection->m_socket.write(clientCloseFrame());
        }
        break;
    case Kind::RestKeptAlive:
        if (answered && seen.startsWith("HTTP/1.1 401"))
            end(connection);
        break;
    case Kind::UpgradeRefused:
        if (answered && seen.startsWith("HTTP/1.1 400"))
            end(connection);
        break;
    }
}

void ConnectionChurn::end(ChurnConnection *connection)
{
    if (connection->m_ended)
        return;
    connection->m_ended = true;
    // Detached before closing, so that the close below does not come back as a hang-up by the
    // server.
    connection->m_socket.disconnect(connection);
    if (connection->m_politely)
        connection->m_socket.disconnectFromHost();
    else
        connection->m_socket.abort();
    // This runs inside a signal of the connection's own socket, so deletion has to wait for the
    // event loop.
    connection->deleteLater();
    ++m_finished;
    start();
}

void ConnectionChurn::fail(ChurnConnection *connection, const QString &why)
{
    if (connection->m_ended)
        return;
    if (++m_failures == 1)
        m_firstFailure = why;
    end(connection);
}

} // namespace zarimok::test
