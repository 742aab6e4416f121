/*
 * Each accepted client socket is paired with its own socket to the service, and bytes are copied
 * between the two by the signal handlers set up in accept(). fromClient() reads the request line
 * of a chunk, applies the test's rules in a fixed order (drop the query, refuse, hold) and then
 * forwards. fromUpstream() either writes the reply on or collects it while the link is held, until
 * release() is called. The rules and request lines live in the relay, while the state of one
 * connection lives in its Link, which drop() or the destructor deletes.
 */
#include "ServiceRelay.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

namespace zarimok::test {

// One client connection and its counterpart. The Link doesn't own the sockets: the client socket
// belongs to m_server and the upstream socket is a child of the client, so deleting a Link leaves
// both alive.
struct ServiceRelay::Link
{
    QTcpSocket *client = nullptr;
    QTcpSocket *upstream = nullptr;
    // Set by the first chunk; the upstream target is chosen once and then kept for the whole
    // connection.
    bool routed = false;
    // Bytes the client sent before the upstream connection was up.
    QByteArray pendingToUpstream;
    // Answered by the relay itself: the rest of the request is not passed on.
    bool answered = false;
    bool holding = false;
    // Rank among held requests, used by release(); it has meaning only while `holding` is true.
    int holdOrder = 0;
    QByteArray held;
};

namespace {

// Empty when the chunk has no line end, so such a chunk matches no rule and is just forwarded.
QByteArray requestLine(const QByteArray &data)
{
    const qsizetype end = data.indexOf("\r\n");
    return end < 0 ? QByteArray() : data.first(end);
}

// Keeps bodies and gateway frames out of the request log and away from the rules; the space after
// each method makes "GETX" fail.
bool looksLikeRequest(const QByteArray &line)
{
    static const QByteArrayList methods{"GET ", "POST ", "PUT ", "PATCH ", "DELETE "};
    for (const QByteArray &method : methods) {
        if (line.startsWith(method))
            return true;
    }
    return false;
}

// Content-Length is taken from the encoded bytes, not the characters, so error texts with Turkish
// letters keep the right length.
QByteArray errorAnswer(const QString &error, int status)
{
    const QByteArray body =
        QJsonDocument(QJsonObject{{QStringLiteral("error"), error}}).toJson(QJsonDocument::Compact);
    return "HTTP/1.1 " + QByteArray::number(status) +
           " Refused\r\nContent-Type: application/json\r\n"
           "Connection: close\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

} // namespace

ServiceRelay::ServiceRelay(const QUrl &service, const QUrl &gateway, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_gateway(gateway.isValid() ? gateway : service)
{
    connect(&m_server, &QTcpServer::newConnection, this, &ServiceRelay::accept);
}

ServiceRelay::~ServiceRelay()
{
    // The sockets outlive this loop, as m_server destroys them later. Without the disconnects
    // their signals could still reach handlers that hold a deleted Link.
    for (Link *link : std::as_const(m_links)) {
        link->client->disconnect(this);
        link->upstream->disconnect(this);
        delete link;
    }
}

bool ServiceRelay::listen()
{
    // No port is given, so the system picks a free one; origin() is therefore useful only after
    // this succeeded.
    return m_server.listen(QHostAddress::LocalHost);
}

void ServiceRelay::setUpstream(const QUrl &service, const QUrl &gateway)
{
    m_service = service;
    m_gateway = gateway;
}

QUrl ServiceRelay::origin() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

void ServiceRelay::holdNext(const QString &text)
{
    m_holds.append(text);
}

// A link counts from the moment its request matched, whether or not any bytes of the answer have
// arrived.
int ServiceRelay::heldCount() const
{
    return int(std::count_if(m_links.cbegin(), m_links.cend(),
                             [](const Link *link) { return link->holding; }));
}

void ServiceRelay::release()
{
    QList<Link *> held;
    for (Link *link : std::as_const(m_links)) {
        if (link->holding)
            held.append(link);
    }
    // m_links is in the order of connecting, which can differ from the order of holding: if the
    // second connection's request matched first, its answer has to go out first.
    std::sort(held.begin(), held.end(),
              [](const Link *a, const Link *b) { return a->holdOrder < b->holdOrder; });
    for (Link *link : held) {
        // Cleared before writing, so that whatever the service still sends for this request goes
        // straight to the client.
        link->holding = false;
        link->client->write(std::exchange(link->held, QByteArray()));
        link->client->flush();
    }
}

void ServiceRelay::failNext(const QString &text, const QString &error, int status)
{
    m_failures.insert(text, {error, status});
}

int ServiceRelay::requestCount(const QString &text) const
{
    return int(std::count_if(m_requestLines.cbegin(), m_requestLines.cend(),
                             [&](const QString &line) { return line.contains(text); }));
}

void ServiceRelay::dropQueries(const QString &text)
{
    m_queriesDropped.append(text);
}

void ServiceRelay::accept()
{
    // One newConnection signal may stand for several waiting sockets. The upstream socket is
    // created here but connects only when the first chunk tells where to.
    while (QTcpSocket *client = m_server.nextPendingConnection()) {
        auto *link = new Link;
        link->client = client;
        link->upstream = new QTcpSocket(client);
        m_links.append(link);
        connect(client, &QTcpSocket::readyRead, this, [this, link] { fromClient(link); });
        connect(client, &QTcpSocket::disconnected, this, [this, link] { drop(link); });
        connect(link->upstream, &QTcpSocket::readyRead, this, [this, link] { fromUpstream(link); });
        connect(link->upstream, &QTcpSocket::connected, this, [link] {
            link->upstream->write(std::exchange(link->pendingToUpstream, QByteArray()));
        });
        connect(link->upstream, &QTcpSocket::disconnected, this, [link] {
            // A service that closes after answering must not take the client's connection with it
            // while the answer is still held.
            if (!link->holding)
                link->client->disconnectFromHost();
        });
    }
}

void ServiceRelay::fromClient(Link *link)
{
    QByteArray data = link->client->readAll();
    if (link->answered)
        return;
    const QByteArray line = requestLine(data);
    if (looksLikeRequest(line)) {
        const QString text = QString::fromUtf8(line);
        m_requestLines.append(text);
        // "GET /a?limit=5 HTTP/1.1" becomes "GET /a HTTP/1.1": the part before '?' is joined to
        // the part from the last space on. The log and the rules below still see the line with its
        // query.
        const qsizetype query = line.indexOf('?');
        if (query >= 0 && std::any_of(m_queriesDropped.cbegin(), m_queriesDropped.cend(),
                                      [&](const QString &part) { return text.contains(part); }))
            data.replace(0, line.size(),
                         QByteArray(line.first(query) + line.mid(line.lastIndexOf(' '))));
        // Refusals come before holds and routing, so a refused request uses up no hold and opens
        // no upstream connection. The entry is erased because it serves one request.
        for (auto it = m_failures.begin(); it != m_failures.end(); ++it) {
            if (text.contains(it.key())) {
                link->answered = true;
                link->client->write(errorAnswer(it->error, it->status));
                link->client->disconnectFromHost();
                m_failures.erase(it);
                return;
            }
        }
        for (qsizetype i = 0; i < m_holds.size(); ++i) {
            if (text.contains(m_holds.at(i))) {
                static int order = 0;
                link->holding = true;
                link->holdOrder = ++order;
                m_holds.removeAt(i);
                break;
            }
        }
    }
    if (!link->routed) {
        link->routed = true;
        // The leading space ties the match to the start of the path in "GET /ws ...".
        const QUrl target = line.contains(" /ws") ? m_gateway : m_service;
        link->pendingToUpstream = data;
        link->upstream->connectToHost(target.host(), quint16(target.port()));
        return;
    }
    if (link->upstream->state() == QAbstractSocket::ConnectedState)
        link->upstream->write(data);
    else
        link->pendingToUpstream += data;
}

void ServiceRelay::fromUpstream(Link *link)
{
    const QByteArray data = link->upstream->readAll();
    if (link->holding)
        link->held += data;
    else
        link->client->write(data);
}

// Runs inside the client's own disconnected signal, hence deleteLater() instead of delete; the
// upstream socket goes with its parent. The handlers are cut first because they capture the Link
// freed here.
void ServiceRelay::drop(Link *link)
{
    m_links.removeOne(link);
    link->upstream->disconnect(this);
    link->client->disconnect(this);
    link->client->deleteLater();
    delete link;
}

} // namespace zarimok::test
