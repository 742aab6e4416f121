/*
 * Listens on a free loopback port, stores each request and answers with scripted bytes. A request
 * is recorded first; then its reply is written at once or, while holding, parked together with its
 * socket until releaseHeld(). The signal goes out after that, so a slot that changes the reply
 * affects the next request, not the current one.
 */
#include "RecordingHttpServer.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QMetaEnum>

RecordingHttpServer::RecordingHttpServer(QObject *parent)
    : QAbstractHttpServer(parent)
{
    const quint16 port = listen(QHostAddress::LocalHost, 0);
    if (port != 0)
        m_origin = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

QByteArray RecordingHttpServer::Request::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool RecordingHttpServer::Request::hasHeader(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool RecordingHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QMetaEnum methods = QMetaEnum::fromType<QHttpServerRequest::Method>();
    Request recorded;
    // The enum keys are spelled like "Get", so upper case gives the method as it stands on the
    // wire.
    recorded.method = QByteArray(methods.valueToKey(int(request.method()))).toUpper();
    recorded.path = request.url().path(QUrl::FullyEncoded).toLatin1();
    recorded.headers = request.headers();
    recorded.body = request.body();
    m_requests.append(recorded);

    if (m_holding)
        m_held.append({QPointer<QTcpSocket>(socket), m_reply});
    else
        write(socket, m_reply);
    Q_EMIT requestReceived();
    return true;
}

void RecordingHttpServer::releaseHeld()
{
    m_holding = false;
    // The list is emptied before the replies are written, so the loop walks a copy that nothing
    // else changes.
    const auto held = std::exchange(m_held, {});
    for (const auto &[socket, reply] : held) {
        // The pointer is null if the socket was destroyed while its request was held.
        if (socket)
            write(socket, reply);
    }
}

void RecordingHttpServer::write(QTcpSocket *socket, const Reply &reply)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
    for (const auto &[key, value] : reply.headers)
        out += key + ": " + value + "\r\n";
    // These two statuses have no body by definition; for others the length tells the client where
    // the body ends.
    if (reply.status != 204 && reply.status != 304)
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "\r\n" + reply.body;
    socket->write(out);
}
