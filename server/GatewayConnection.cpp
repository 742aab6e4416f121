#include "GatewayConnection.h"

#include "ErrorTexts.h"
#include "ServerLog.h"
#include "Validation.h"

#include <QJsonDocument>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::server {

namespace {

// Frames above our own limit still get an ERROR; only far larger ones end the connection.
constexpr qint64 transportLimit = 1024 * 1024;
constexpr int identifyTimeoutMs = 30'000;

} // namespace

QString frameText(const QJsonObject &frame)
{
    return QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
}

GatewayConnection::GatewayConnection(std::unique_ptr<QWebSocket> socket, QObject *parent)
    : QObject(parent)
    , m_socket(std::move(socket))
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
    connect(&m_identifyDeadline, &QTimer::timeout, this, [this] {
        qCInfo(lcGateway) << "closing a connection that did not identify";
        m_socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
    });
    m_identifyDeadline.start();
}

GatewayConnection::~GatewayConnection()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void GatewayConnection::identify(const User &user)
{
    m_user = user;
    m_identified = true;
    m_identifyDeadline.stop();
}

void GatewayConnection::send(const QString &frameText)
{
    if (!m_closed)
        m_socket->sendTextMessage(frameText);
}

void GatewayConnection::sendError(const QString &text)
{
    send(frameText({{u"op"_s, u"ERROR"_s}, {u"error"_s, text}}));
}

void GatewayConnection::refuse(const QString &text)
{
    sendError(text);
    m_socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
}

void GatewayConnection::onText(const QString &text)
{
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
    const QJsonValue op = frame.value("op"_L1);
    if (!op.isString()) {
        sendError(errors::malformedFrame());
        return;
    }
    Q_EMIT frameReceived(this, op.toString(), frame);
}

} // namespace zarimok::server
