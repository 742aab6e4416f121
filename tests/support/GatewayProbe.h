#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QUrl>
#include <QWebSocket>
#include <functional>
#include <memory>
#include <optional>

namespace zarimok::test {

// A bare WebSocket client of the gateway for tests: records every frame it receives and waits
// for the ones a test expects.
class GatewayProbe : public QObject
{
    Q_OBJECT

public:
    explicit GatewayProbe(const QUrl &gatewayUrl, QObject *parent = nullptr);
    ~GatewayProbe() override;

    // Connects and waits for the handshake.
    bool open(int timeoutMs = 10'000);
    // Sends IDENTIFY and waits for READY; returns it.
    std::optional<QJsonObject> identify(const QString &token, int timeoutMs = 10'000);
    void send(const QJsonObject &frame);
    void sendText(const QString &text);
    void sendBinary(const QByteArray &data);
    void close();

    using Match = std::function<bool(const QJsonObject &)>;
    // The first frame with `op` (and `match`) not taken before; waits for it when needed.
    std::optional<QJsonObject> waitFor(const QString &op, const Match &match = {},
                                       int timeoutMs = 10'000);
    // Every frame with `op` not taken yet, without waiting.
    QList<QJsonObject> pending(const QString &op) const;
    bool waitForDisconnected(int timeoutMs = 10'000);
    bool isConnected() const { return m_connected; }
    QList<QJsonObject> received() const { return m_frames; }

private:
    QWebSocket m_socket;
    QUrl m_url;
    QList<QJsonObject> m_frames;
    QList<bool> m_taken;
    bool m_connected = false;
};

// A frame `{"op": op}` with `fields`.
QJsonObject gatewayFrame(const QString &op, const QJsonObject &fields = {});
// A probe connected and identified with `token`, or null; `ready` receives its READY.
std::unique_ptr<GatewayProbe> identifiedProbe(const QUrl &gatewayUrl, const QString &token,
                                              QJsonObject *ready = nullptr);
// A message text that no other message holds, to wait for as the echo of what came before.
QString syncMarker();
// Waits on `probe` for the MESSAGE_CREATE whose content is `marker`.
bool waitForMarker(GatewayProbe &probe, const QString &marker);
// Sends a marker message in `roomId` from `probe` and waits for its echo there: every frame
// the service sent before it has then arrived.
bool syncThroughEcho(GatewayProbe &probe, const QString &roomId);

} // namespace zarimok::test
