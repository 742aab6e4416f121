#include "GatewayConnection.h"

#include "ErrorTexts.h"
#include "ServerLog.h"
#include "Validation.h"

#include <QJsonDocument>

#ifdef __GLIBC__
#include <malloc.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

namespace {

// Frames above our own limit still get an ERROR; only far larger ones end the connection.
constexpr qint64 transportLimit = 1024 * 1024;
constexpr int identifyTimeoutMs = 30'000;
// Frames a client may send: a burst, then a steady rate far above what a person produces.
constexpr double frameBurst = 100;
constexpr double framesPerSecond = 20;
// A client that keeps sending past the rate this many times in a row is not a person.
constexpr int refusedInARowMax = 1000;
// Unsent outgoing frames: a reader this far behind is closed.
constexpr qint64 sendBacklogMax = 4 * 1024 * 1024;
// How long a closing connection may take to take its close frame before it is cut.
constexpr int closeTimeoutMs = 5'000;

} // namespace

QString frameText(const QJsonObject &frame)
{
    return QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
}

GatewayConnection::GatewayConnection(std::unique_ptr<QWebSocket> socket, QObject *parent)
    : QObject(parent)
    , m_socket(std::move(socket))
    , m_frameRate(frameBurst, framesPerSecond)
{
    m_socket->setMaxAllowedIncomingMessageSize(transportLimit);
    m_socket->setMaxAllowedIncomingFrameSize(transportLimit);
    connect(m_socket.get(), &QWebSocket::textMessageReceived, this, &GatewayConnection::onText);
    connect(m_socket.get(), &QWebSocket::binaryMessageReceived, this,
            [this] { sendError(errors::binaryFrame()); });
    connect(m_socket.get(), &QWebSocket::disconnected, this, [this] {
        if (m_closed)
            return;
        m_closed = true;
        Q_EMIT closed(this);
    });
    // A connection that never identifies holds resources for nobody.
    m_identifyDeadline.setSingleShot(true);
    m_identifyDeadline.setInterval(identifyTimeoutMs);
    connect(&m_identifyDeadline, &QTimer::timeout, this,
            [this] { closeForPolicy(u"closing a connection that did not identify"_s); });
    m_identifyDeadline.start();
    m_closeDeadline.setSingleShot(true);
    m_closeDeadline.setInterval(closeTimeoutMs);
    connect(&m_closeDeadline, &QTimer::timeout, this, [this] { m_socket->abort(); });
}

GatewayConnection::~GatewayConnection()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
#ifdef __GLIBC__
    // A dropped backlog is megabytes of small blocks; hand the pages back to the system
    // instead of keeping them for a peak that is over.
    if (m_droppedBacklog)
        ::malloc_trim(0);
#endif
}

void GatewayConnection::identify(const User &user, const QByteArray &sessionDigest)
{
    m_user = user;
    m_sessionDigest = sessionDigest;
    m_identified = true;
    m_identifyDeadline.stop();
}

void GatewayConnection::send(const QString &frameText)
{
    if (m_closed || m_closing)
        return;
    if (m_socket->bytesToWrite() > sendBacklogMax) {
        m_droppedBacklog = true;
        closeForPolicy(u"closing a connection that does not read its frames"_s);
        return;
    }
    m_socket->sendTextMessage(frameText);
}

void GatewayConnection::closeForPolicy(const QString &reason)
{
    if (m_closed || m_closing)
        return;
    qCInfo(lcGateway) << qPrintable(reason);
    m_closing = true;
    m_socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
    // A client that does not read will not take the close frame either.
    m_closeDeadline.start();
}

void GatewayConnection::sendError(const QString &text)
{
    send(frameText({{u"op"_s, u"ERROR"_s}, {u"error"_s, text}}));
}

void GatewayConnection::refuse(const QString &text)
{
    sendError(text);
    m_closing = true;
    m_socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
    m_closeDeadline.start();
}

void GatewayConnection::onText(const QString &text)
{
    if (m_closing)
        return;
    // Checked before any parsing, so a flood costs as little as it can.
    if (!m_frameRate.take()) {
        if (++m_refusedInARow >= refusedInARowMax)
            closeForPolicy(u"closing a connection that floods frames"_s);
        else
            sendError(errors::tooManyRequests());
        return;
    }
    m_refusedInARow = 0;
    // Cheap check first: UTF-8 takes at most three bytes per UTF-16 unit.
    if (text.size() > limits::bodyMax / 3 && text.toUtf8().size() > limits::bodyMax) {
        sendError(errors::frameTooLarge());
        return;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        sendError(errors::malformedFrame());
        return;
    }
    const QJsonObject frame = document.object();
    if (!isValidUnicode(frame)) {
        sendError(errors::malformedFrame());
        return;
    }
    const QJsonValue op = frame.value("op"_L1);
    if (!op.isString()) {
        sendError(errors::malformedFrame());
        return;
    }
    Q_EMIT frameReceived(this, op.toString(), frame);
}

} // namespace zarimok::server
