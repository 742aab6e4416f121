/*
 * Serves HTTP requests on one client socket, one at a time, and gives the socket away when a
 * WebSocket handshake for /ws arrives. Bytes go from the socket through m_input into the parser; a
 * complete request goes to the router, and reply writes the answer and picks what follows: the
 * next request, draining or closing. m_phase keeps the order: requests are parsed only in Reading
 * and answered only in Handling, so pipelined requests get their answers in the order they came.
 * Single-shot timers bound the idle, request, draining and closing stages.
 */
#include "HttpConnection.h"

#include "ErrorTexts.h"
#include "Router.h"
#include "ServerLog.h"
#include "Sql.h"
#include "Validation.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

namespace {

constexpr qsizetype headMax = 16 * 1024;
constexpr qsizetype readChunk = 16 * 1024;
// What the socket may hold unread, so a fast sender waits in its own kernel buffers.
constexpr qint64 socketReadBuffer = 64 * 1024;
// Answers a client has not read yet; past this we stop reading its next requests.
constexpr qint64 writeBacklogMax = 256 * 1024;
// A connection with no request going on.
constexpr auto idleTimeout = std::chrono::seconds(15);
// From a request's first byte to its last.
constexpr auto requestTimeout = std::chrono::seconds(10);
// After a refusal: how long and how much of what the client still sends is read and dropped,
// so that it sees the answer instead of a reset.
constexpr auto drainTimeout = std::chrono::seconds(2);
constexpr qint64 drainMax = 1024 * 1024;
// How long a closing connection may take to hand over its last answer.
constexpr auto closeTimeout = std::chrono::seconds(5);

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 413:
        return "Content Too Large";
    case 426:
        return "Upgrade Required";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Status";
    }
}

// Parser statuses without a text of their own, such as 400, share the invalid body text.
QString refusalText(int status)
{
    switch (status) {
    case 408:
        return errors::requestTimeout();
    case 413:
        return errors::bodyTooLarge();
    case 431:
        return errors::headTooLarge();
    default:
        return errors::invalidBody();
    }
}

// Matching is case-sensitive, so "get" gives Unknown.
QHttpServerRequest::Method methodOf(const QByteArray &name)
{
    using Method = QHttpServerRequest::Method;
    static const QHash<QByteArray, Method> methods{
        {"GET", Method::Get},     {"PUT", Method::Put},         {"DELETE", Method::Delete},
        {"POST", Method::Post},   {"HEAD", Method::Head},       {"OPTIONS", Method::Options},
        {"PATCH", Method::Patch}, {"CONNECT", Method::Connect}, {"TRACE", Method::Trace},
    };
    return methods.value(name, Method::Unknown);
}

// The target without its query.
QByteArray pathOf(const QByteArray &target)
{
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

// Splits at the first '?', as pathOf does: "/a?b=1?c" gives "b=1?c" here and "/a" there.
QByteArray queryOf(const QByteArray &target)
{
    const qsizetype query = target.indexOf('?');
    return query < 0 ? QByteArray() : target.mid(query + 1);
}

bool isGatewayHandshake(const HttpRequestHead &head)
{
    return head.method == "GET" && !head.header("sec-websocket-key").isEmpty() &&
           head.header("sec-websocket-version") == "13";
}

// Expects an array or an object; toObject() turns any other value into an empty object, so it is
// sent as "{}".
QByteArray bodyText(const QJsonValue &body)
{
    return body.isArray() ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                          : QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
}

} // namespace

HttpConnection::HttpConnection(QTcpSocket *socket, const Router &router, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_router(router)
    , m_parser(headMax, limits::bodyMax)
{
    // As a child, the socket is deleted with this object unless a new owner takes it after
    // handOver.
    m_socket->setParent(this);
    m_socket->setReadBufferSize(socketReadBuffer);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpConnection::onReadyRead);
    // Written bytes shrink the backlog, so this resumes reading that readRequests broke off
    // because of it.
    connect(m_socket, &QTcpSocket::bytesWritten, this, &HttpConnection::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &HttpConnection::onFinished);

    for (QTimer *timer : {&m_idleTimer, &m_requestTimer, &m_drainTimer})
        timer->setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this, [this] { m_socket->abort(); });
    connect(&m_requestTimer, &QTimer::timeout, this, [this] { onRequestFailed(408); });
    // Closing reuses the idle timer, whose timeout aborts the socket if the orderly disconnect
    // does not finish in time.
    connect(&m_drainTimer, &QTimer::timeout, this, [this] {
        m_phase = Phase::Closing;
        m_idleTimer.start(closeTimeout);
        m_socket->disconnectFromHost();
    });
    m_idleTimer.start(idleTimeout);
}

// The socket child is deleted after this class's own members are gone, so its signals must not
// reach the slots any more.
HttpConnection::~HttpConnection()
{
    if (m_socket)
        m_socket->disconnect(this);
}

void HttpConnection::onReadyRead()
{
    // In Handling and Closing this falls through to a loop that does not run, so new bytes wait in
    // the socket buffer.
    if (m_phase == Phase::Draining)
        drain();
    else
        readRequests();
}

void HttpConnection::readRequests()
{
    while (m_phase == Phase::Reading && m_socket) {
        if (m_socket->bytesToWrite() > writeBacklogMax)
            return; // bytesWritten brings us back
        // Bytes left from the previous chunk are parsed first. A request that begins in such
        // leftovers has no transaction, so it cannot be handed over as an upgrade.
        if (m_input.isEmpty()) {
            // A request read from a clean start can be given back whole if it is an upgrade.
            if (!m_parser.hasStarted() && !m_socket->isTransactionStarted())
                m_socket->startTransaction();
            m_input = m_socket->read(readChunk);
            if (m_input.isEmpty())
                return;
        }
        if (!m_parser.hasStarted())
            startRequest();
        switch (m_parser.feed(m_input)) {
        case HttpRequestParser::State::Head:
            break;
        case HttpRequestParser::State::Body:
            // A transaction makes the socket keep what was read. A head of up to 16 KB fits its 64
            // KB buffer, but a longer body would fill it and stall reading.
            if (m_socket->isTransactionStarted())
                m_socket->commitTransaction();
            if (!m_continueSent && m_parser.head().header("expect").compare(
                                       "100-continue", Qt::CaseInsensitive) == 0) {
                // The Body state can come back for several chunks of one request; the flag keeps
                // the interim answer to one, and reply clears it.
                m_continueSent = true;
                m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            }
            break;
        case HttpRequestParser::State::Complete:
            onRequestComplete();
            break;
        case HttpRequestParser::State::Failed:
            onRequestFailed(m_parser.errorStatus());
            return;
        }
    }
}

// Runs once per request, on its first bytes. Later chunks do not restart the timer, so sending
// slowly does not extend the deadline.
void HttpConnection::startRequest()
{
    m_idleTimer.stop();
    m_requestTimer.start(requestTimeout);
}

void HttpConnection::onRequestComplete()
{
    m_requestTimer.stop();
    const HttpRequestHead &head = m_parser.head();
    const bool fromCleanStart = m_socket->isTransactionStarted();
    if (head.isWebSocketUpgrade() && pathSegments(pathOf(head.target)) == QStringList{u"ws"_s}) {
        // Without a transaction the handshake bytes cannot be put back for the WebSocket side, so
        // even a valid handshake is refused then.
        if (fromCleanStart && isGatewayHandshake(head)) {
            handOver();
            return;
        }
        m_phase = Phase::Handling;
        reply(HttpReply::error(400, errors::invalidBody()), true);
        return;
    }
    if (fromCleanStart)
        m_socket->commitTransaction();
    dispatch();
}

// Reached from a parser failure or the request timer. After a timeout the parser is not in Failed,
// so reply closes at once instead of draining.
void HttpConnection::onRequestFailed(int status)
{
    m_requestTimer.stop();
    if (m_socket->isTransactionStarted())
        m_socket->commitTransaction();
    qCDebug(lcHttp) << "refused a request with" << status;
    m_phase = Phase::Handling;
    reply(HttpReply::error(status, refusalText(status)), true);
}

void HttpConnection::handOver()
{
    m_idleTimer.stop();
    QTcpSocket *socket = m_socket;
    socket->disconnect(this);
    // Ends the loop in readRequests and keeps onFinished and the destructor away from the socket.
    // The socket is still this object's child, so the receiver of the signal must reparent it
    // before the deferred deletion.
    m_socket = nullptr;
    // The WebSocket side reads the handshake itself, from the start.
    socket->rollbackTransaction();
    socket->setReadBufferSize(0);
    Q_EMIT webSocketUpgrade(socket);
    onFinished();
}

void HttpConnection::dispatch()
{
    m_phase = Phase::Handling;
    const HttpRequestHead &head = m_parser.head();
    const QByteArray path = pathOf(head.target);
    if (!path.startsWith('/')) {
        reply(HttpReply::error(400, errors::invalidBody()), true);
        return;
    }
    Router::Call call;
    call.method = methodOf(head.method);
    call.segments = pathSegments(path);
    // A request for /ws that is no upgrade gets 426 and may keep its connection.
    if (call.segments == QStringList{u"ws"_s}) {
        reply(HttpReply::error(426, errors::invalidBody()), false);
        return;
    }
    call.authorization = head.header("authorization");
    call.body = m_parser.body();
    call.peer = m_socket->peerAddress();
    call.query = QUrlQuery(QString::fromUtf8(queryOf(head.target)));

    // Method and path are captured by value because the answer may come after dispatch has
    // returned.
    const auto answer = [this, method = head.method, path](const QFuture<HttpReply> &future) {
        HttpReply result;
        try {
            // result() rethrows what the future carries, so store errors from the asynchronous
            // work become a 500 here.
            result = future.result();
        } catch (const StoreError &error) {
            qCCritical(lcHttp) << "request failed:" << method << path << error.what();
            result = HttpReply::error(500, errors::serverFault());
        }
        qCDebug(lcHttp) << method << path << result.status;
        reply(result, false);
    };
    QFuture<HttpReply> future;
    try {
        future = m_router.dispatch(call);
    } catch (const StoreError &) {
        // A throw from the router call itself becomes a failed future, so both kinds of failure
        // take the same path through answer.
        future = QtFuture::makeExceptionalFuture<HttpReply>(std::current_exception());
    }
    // Otherwise the continuation runs in this object's thread and is dropped if the object is
    // gone. The phase stays Handling meanwhile, which holds back the next request.
    if (future.isFinished())
        answer(future);
    else
        future.then(this, [answer](const QFuture<HttpReply> &done) { answer(done); });
}

// Needs the Handling phase and leaves it, so a second answer to the same request is ignored.
void HttpConnection::reply(const HttpReply &reply, bool close)
{
    if (!m_socket || m_phase != Phase::Handling)
        return;
    const HttpRequestHead &head = m_parser.head();
    close = close || head.closesConnection();
    const QByteArray body = reply.body.isUndefined() ? QByteArray() : bodyText(reply.body);
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    if (reply.status != 204) {
        if (!body.isEmpty())
            out += "Content-Type: application/json\r\n";
        // Written for HEAD too, where it gives the length of the body that is left out. An
        // undefined body gives 0, while 204 has no length line.
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    }
    // HTTP/1.0 closes by default, so staying open must be said there; in 1.1 only closing must be.
    if (close)
        out += "Connection: close\r\n";
    else if (head.minorVersion == 0)
        out += "Connection: keep-alive\r\n";
    out += "\r\n";
    if (head.method != "HEAD")
        out += body;
    m_socket->write(out);

    // Read before reset() clears the parser's state; head must not be used after that either.
    const bool refused = m_parser.state() == HttpRequestParser::State::Failed;
    m_parser.reset();
    m_continueSent = false;
    if (refused) {
        m_phase = Phase::Draining;
        m_input.clear();
        m_drainTimer.start(drainTimeout);
        // Bytes already waiting in the socket may bring no further readyRead, so the first round
        // runs now.
        drain();
        return;
    }
    if (close) {
        m_phase = Phase::Closing;
        m_idleTimer.start(closeTimeout);
        // Pending output is still sent before the socket disconnects; the timer above limits the
        // wait.
        m_socket->disconnectFromHost();
        return;
    }
    // The next round is queued because reply may itself run inside the readRequests loop, where a
    // direct call would nest deeper with each pipelined request.
    m_phase = Phase::Reading;
    m_idleTimer.start(idleTimeout);
    // Requests that came in meanwhile, or are already in m_input.
    QMetaObject::invokeMethod(this, &HttpConnection::readRequests, Qt::QueuedConnection);
}

void HttpConnection::drain()
{
    // The total counts across calls: after two rounds of 400 KB it is 800 KB and goes on, and a
    // third makes 1200 KB, past the 1024 KB limit, so the socket is cut.
    m_drained += m_socket->skip(m_socket->bytesAvailable());
    if (m_drained > drainMax) {
        m_drainTimer.stop();
        m_socket->abort();
    }
}

// Reached from the socket's disconnected signal or from handOver. Callers further up the stack
// still use this object, so deletion is deferred; disconnecting first keeps the socket from
// calling back in.
void HttpConnection::onFinished()
{
    if (m_socket)
        m_socket->disconnect(this);
    m_idleTimer.stop();
    m_requestTimer.stop();
    m_drainTimer.stop();
    Q_EMIT finished();
    deleteLater();
}

} // namespace zarimok::server
