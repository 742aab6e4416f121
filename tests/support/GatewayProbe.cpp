/*
 * Drives a gateway WebSocket from a test and turns its asynchronous frames into blocking calls.
 * Socket signals append frames to m_frames, with a matching flag in m_taken, and the waiting calls
 * run the event loop until a condition holds or time runs out. Open the probe before identifying
 * or sending; identifiedProbe does the first two steps together. The marker helpers send a unique
 * message and wait for its echo, which gives tests a fixed point in the stream.
 */
#include "GatewayProbe.h"

#include <QJsonDocument>
#include <QTest>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace zarimok::test {

GatewayProbe::GatewayProbe(const QUrl &gatewayUrl, QObject *parent)
    : QObject(parent)
    , m_url(gatewayUrl)
{
    connect(&m_socket, &QWebSocket::connected, this, [this] { m_connected = true; });
    connect(&m_socket, &QWebSocket::disconnected, this, [this] { m_connected = false; });
    connect(&m_socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
        // Text that is not a JSON object is recorded as an empty object, so both lists keep the
        // same length and indexes.
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
        m_frames.append(document.object());
        m_taken.append(false);
    });
}

GatewayProbe::~GatewayProbe()
{
    // Drops the connection while the lists the handlers append to still exist; m_socket is
    // declared first and so destroyed last.
    m_socket.abort();
}

bool GatewayProbe::open(int timeoutMs)
{
    m_socket.open(m_url);
    return QTest::qWaitFor([this] { return m_connected; }, timeoutMs);
}

std::optional<QJsonObject> GatewayProbe::identify(const QString &token, int timeoutMs)
{
    send({{u"op"_s, u"IDENTIFY"_s}, {u"token"_s, token}});
    return waitFor(u"READY"_s, {}, timeoutMs);
}

void GatewayProbe::send(const QJsonObject &frame)
{
    sendText(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact)));
}

void GatewayProbe::sendText(const QString &text)
{
    m_socket.sendTextMessage(text);
}

void GatewayProbe::sendBinary(const QByteArray &data)
{
    m_socket.sendBinaryMessage(data);
}

void GatewayProbe::close()
{
    m_socket.close();
}

std::optional<QJsonObject> GatewayProbe::waitFor(const QString &op, const Match &match,
                                                 int timeoutMs)
{
    qsizetype found = -1;
    const auto lookUp = [&] {
        // Each look starts again at index 0, so match may see a frame repeatedly. With untaken
        // frames A, B, B, waiting for B takes index 1, then index 2, and A stays available.
        for (qsizetype i = 0; i < m_frames.size(); ++i) {
            const QJsonObject &frame = m_frames.at(i);
            if (!m_taken.at(i) && frame.value("op"_L1).toString() == op &&
                (!match || match(frame))) {
                found = i;
                return true;
            }
        }
        return false;
    };
    if (!lookUp() && !QTest::qWaitFor(lookUp, timeoutMs))
        return std::nullopt;
    m_taken[found] = true;
    return m_frames.at(found);
}

QList<QJsonObject> GatewayProbe::pending(const QString &op) const
{
    QList<QJsonObject> frames;
    for (qsizetype i = 0; i < m_frames.size(); ++i) {
        if (!m_taken.at(i) && m_frames.at(i).value("op"_L1).toString() == op)
            frames.append(m_frames.at(i));
    }
    return frames;
}

bool GatewayProbe::waitForDisconnected(int timeoutMs)
{
    // Returns true at once on a probe that never connected, since m_connected starts false.
    return QTest::qWaitFor([this] { return !m_connected; }, timeoutMs);
}

QJsonObject gatewayFrame(const QString &op, const QJsonObject &fields)
{
    QJsonObject object = fields;
    // Replaces an "op" already present in fields.
    object.insert(u"op"_s, op);
    return object;
}

std::unique_ptr<GatewayProbe> identifiedProbe(const QUrl &gatewayUrl, const QString &token,
                                              QJsonObject *ready)
{
    auto probe = std::make_unique<GatewayProbe>(gatewayUrl);
    if (!probe->open())
        return nullptr;
    const std::optional<QJsonObject> answer = probe->identify(token);
    if (!answer)
        return nullptr;
    if (ready)
        *ready = *answer;
    return probe;
}

QString syncMarker()
{
    return u"eşitleme "_s + QUuid::createUuid().toString();
}

bool waitForMarker(GatewayProbe &probe, const QString &marker)
{
    // A frame lacking message or content yields Undefined, which never equals the marker.
    return probe
        .waitFor(u"MESSAGE_CREATE"_s,
                 [&](const QJsonObject &f) { return f[u"message"_s][u"content"_s] == marker; })
        .has_value();
}

bool syncThroughEcho(GatewayProbe &probe, const QString &roomId)
{
    const QString marker = syncMarker();
    probe.send(
        gatewayFrame(u"MESSAGE_CREATE"_s, {{u"channelId"_s, roomId}, {u"content"_s, marker}}));
    return waitForMarker(probe, marker);
}

} // namespace zarimok::test
