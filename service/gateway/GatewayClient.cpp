/*
 * Holds one WebSocket to the gateway and reopens it until the owner closes the client. Each
 * attempt gets a fresh socket from connectNow(); handleConnected() identifies on it, and
 * handleEnded() arms the retry timer with a growing delay. m_socket marks the current socket, and
 * signals from another one are ignored. Incoming text is decoded, queued in m_inbox and delivered
 * to the handlers one event at a time, in order of arrival.
 */
#include "GatewayClient.h"

#include "GatewayDecoder.h"
#include "GatewayFrames.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QWebSocket>
#include <algorithm>

Q_LOGGING_CATEGORY(lcGateway, "zarimok.service.gateway", QtInfoMsg)

namespace zarimok {

using namespace Qt::StringLiterals;

namespace {

// Far above any frame the service sends; keeps a misbehaving peer from filling memory.
constexpr quint64 maxIncomingMessageBytes = 16 * 1024 * 1024;

const char *dropReasonText(GatewayDrop reason)
{
    switch (reason) {
    case GatewayDrop::NotJson:
        return "not JSON";
    case GatewayDrop::NotObject:
        return "not a JSON object";
    case GatewayDrop::UnknownOp:
        return "unknown operation";
    case GatewayDrop::MissingField:
        return "a needed field is missing";
    }
    return "unknown";
}

} // namespace

QUrl gatewayUrl(const QUrl &origin)
{
    QUrl url = origin;
    const QString scheme = origin.scheme().toLower();
    // Other schemes are kept, so an origin already given as ws or wss passes through.
    if (scheme == "http"_L1)
        url.setScheme(u"ws"_s);
    else if (scheme == "https"_L1)
        url.setScheme(u"wss"_s);
    QString path = url.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + "/ws"_L1);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

GatewayClient::GatewayClient(QString token, GatewayHandlers handlers, QObject *parent)
    : GatewayClient(std::move(token), std::move(handlers), Options{}, parent)
{
}

GatewayClient::GatewayClient(QString token, GatewayHandlers handlers, Options options,
                             QObject *parent)
    : QObject(parent)
    , m_token(std::move(token))
    , m_handlers(std::make_shared<const GatewayHandlers>(std::move(handlers)))
    , m_url(gatewayUrl(options.origin))
    , m_retryTimer(options.retryTimer ? std::move(options.retryTimer) : makeRetryTimer())
{
    m_handshakeTimer.setSingleShot(true);
    m_handshakeTimer.setInterval(options.handshakeTimeout);
    connect(&m_handshakeTimer, &QTimer::timeout, this, [this] {
        if (!m_socket || m_state != State::Connecting)
            return;
        qCInfo(lcGateway) << "handshake timed out";
        // Kept in a local because abort() may signal the end itself, and handleEnded() then clears
        // m_socket. In that case the explicit call below finds the socket no longer current and
        // returns, so only one retry is scheduled.
        QWebSocket *socket = m_socket;
        socket->abort();
        handleEnded(socket);
    });
    // The first attempt starts inside the constructor, so a state change made here comes before
    // the owner can connect to stateChanged().
    connectNow();
}

GatewayClient::~GatewayClient()
{
    m_closedByOwner = true;
    m_retryTimer->stop();
    if (QWebSocket *socket = std::exchange(m_socket, nullptr)) {
        // Disconnected before closing, so that close() cannot call back into an object being
        // destroyed.
        socket->disconnect(this);
        // Deleted later: this client may be destroyed from inside one of the socket's
        // own signals (a callback of the owner), and the socket must outlive that call.
        socket->setParent(nullptr);
        socket->close(QWebSocketProtocol::CloseCodeNormal);
        socket->deleteLater();
    }
}

bool GatewayClient::sendMessage(const QString &roomId, const QString &content)
{
    return send(gatewayframe::messageCreate(roomId, content));
}

bool GatewayClient::sendDm(const QString &conversationId, const QString &content)
{
    return send(gatewayframe::dmCreate(conversationId, content));
}

void GatewayClient::typing(const QString &roomId)
{
    send(gatewayframe::typingStart(roomId));
}

void GatewayClient::voiceJoin(const QString &roomId)
{
    send(gatewayframe::voiceJoin(roomId));
}

void GatewayClient::voiceLeave()
{
    send(gatewayframe::voiceLeave());
}

void GatewayClient::voiceState(bool micOn, bool deafened)
{
    send(gatewayframe::voiceState(micOn, deafened));
}

void GatewayClient::voiceMeme(const QString &clipId)
{
    send(gatewayframe::voiceMeme(clipId));
}

void GatewayClient::close()
{
    if (m_closedByOwner)
        return;
    // Set before the socket closes: the handleEnded() that follows then releases the socket
    // without scheduling a retry, and frames still arriving are ignored.
    m_closedByOwner = true;
    m_retryTimer->stop();
    m_handshakeTimer.stop();
    // Events not yet delivered are discarded. If a handler called close(), the loop in
    // dispatchInbox() finds the queue empty and stops.
    m_inbox.clear();
    if (QWebSocket *socket = m_socket)
        socket->close(QWebSocketProtocol::CloseCodeNormal);
    setState(State::Closed);
}

void GatewayClient::connectNow()
{
    if (m_closedByOwner)
        return;
    releaseSocket();

    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket->setMaxAllowedIncomingMessageSize(maxIncomingMessageBytes);
    socket->setMaxAllowedIncomingFrameSize(maxIncomingMessageBytes);
    // The handlers capture the socket they belong to, so a late signal from a replaced one can be
    // told from the current one by comparing with m_socket.
    connect(socket, &QWebSocket::connected, this, [this, socket] { handleConnected(socket); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { handleEnded(socket); });
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this, socket](QAbstractSocket::SocketError error) {
                qCInfo(lcGateway) << "transport error" << error << socket->errorString();
                // Usually the close follows and is handled there; an attempt that failed
                // before it started closes nothing, so it ends here.
                if (socket->state() == QAbstractSocket::UnconnectedState)
                    handleEnded(socket);
            });
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString &text) { handleText(socket, text); });
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [](const QByteArray &) { qCDebug(lcGateway) << "binary frame dropped"; });

    // Set before open(), because the handlers disregard signals from a socket that is not
    // m_socket.
    m_socket = socket;
    setState(State::Connecting);
    qCDebug(lcGateway) << "connecting to" << m_url;
    m_handshakeTimer.start();
    socket->open(m_url);
}

void GatewayClient::handleConnected(QWebSocket *socket)
{
    if (socket != m_socket || m_closedByOwner)
        return;
    m_handshakeTimer.stop();
    // The backoff starts over once a connection opens, so a later loss is first retried after the
    // short delay.
    m_retryDelay = firstRetryDelay;
    // IDENTIFY goes out before anything the owner might send on hearing that we are open.
    socket->sendTextMessage(QString::fromUtf8(gatewayframe::identify(m_token)));
    setState(State::Open);
}

void GatewayClient::handleEnded(QWebSocket *socket)
{
    // An error, the disconnect and the handshake timeout may all report the same end. The first
    // releases the socket and the rest stop here, so one end schedules one retry.
    if (socket != m_socket)
        return;
    m_handshakeTimer.stop();
    const bool wasOpen = m_state == State::Open;
    const auto closeCode = socket->closeCode();
    releaseSocket();
    if (m_closedByOwner)
        return;

    // This wait uses the current delay and the doubled one is saved for the next failure: starting
    // from d, the waits are d, 2d, 4d and so on, capped at maxRetryDelay.
    const std::chrono::milliseconds delay = m_retryDelay;
    m_retryDelay = std::min(m_retryDelay * 2, maxRetryDelay);
    if (wasOpen)
        qCInfo(lcGateway) << "connection closed, code" << closeCode << "- retrying in"
                          << delay.count() << "ms";
    else
        qCInfo(lcGateway) << "connection attempt failed - retrying in" << delay.count() << "ms";
    // Armed before the state is announced: a listener that calls close() on hearing Waiting must
    // find the timer running to stop it.
    m_retryTimer->start(delay, [this] { connectNow(); });
    setState(State::Waiting);
}

void GatewayClient::handleText(QWebSocket *socket, const QString &text)
{
    if (socket != m_socket || m_closedByOwner)
        return;
    GatewayEvent event = decodeGatewayFrame(text.toUtf8(), m_recentTexts);
    if (const auto *dropped = std::get_if<GatewayDropped>(&event)) {
        qCDebug(lcGateway) << "frame dropped:" << dropReasonText(dropped->reason);
        return;
    }
    m_inbox.push_back(std::move(event));
    // A callback that spins an event loop must not see a later frame before it returns.
    if (!m_dispatching)
        dispatchInbox();
}

void GatewayClient::dispatchInbox()
{
    // A handler may delete this client. The QPointer then turns null, and the shared copy of the
    // handlers keeps the function being run alive until it returns.
    const QPointer<GatewayClient> self(this);
    const std::shared_ptr<const GatewayHandlers> handlers = m_handlers;
    m_dispatching = true;
    // Frames that arrive while a handler spins an event loop are only appended to the queue; this
    // outer loop picks them up afterwards.
    while (!m_inbox.empty()) {
        // Moved out of the queue before delivery, since a handler calling close() clears m_inbox
        // while the event is still in use.
        const GatewayEvent event = std::move(m_inbox.front());
        m_inbox.pop_front();
        deliverGatewayEvent(event, *handlers);
        // Once the client is gone no member may be touched, not even m_dispatching.
        if (!self)
            return;
        if (std::holds_alternative<ReadyEvent>(event)) {
            Q_EMIT readyReceived();
            if (!self)
                return;
        }
    }
    m_dispatching = false;
}

bool GatewayClient::send(const QByteArray &frame)
{
    // The socket can already be closing while m_state still says Open, so both are checked. A
    // refused frame is not kept for the next connection: sendMessage() and sendDm() report false,
    // and the typing and voice calls simply lose it.
    if (m_state != State::Open || !m_socket ||
        m_socket->state() != QAbstractSocket::ConnectedState) {
        qCDebug(lcGateway) << "not open; frame dropped";
        return false;
    }
    // True means the socket took the bytes, not that the service received them.
    return m_socket->sendTextMessage(QString::fromUtf8(frame)) > 0;
}

void GatewayClient::setState(State state)
{
    if (m_state == state)
        return;
    qCInfo(lcGateway) << "state" << m_state << "->" << state;
    // Stored before the signal, so a listener reacting to Open can send at once.
    m_state = state;
    Q_EMIT stateChanged(state);
}

void GatewayClient::releaseSocket()
{
    if (QWebSocket *socket = std::exchange(m_socket, nullptr)) {
        // After this the old socket's signals no longer reach the client. Deletion is deferred
        // because the call may come from within one of those signals.
        socket->disconnect(this);
        socket->deleteLater();
    }
}

} // namespace zarimok
