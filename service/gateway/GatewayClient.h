#pragma once

#include "GatewayHandlers.h"
#include "MessageBytes.h"
#include "RetryTimer.h"
#include "ServiceOrigin.h"

#include <QObject>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <deque>
#include <memory>

class QWebSocket;

namespace zarimok {

// The gateway's address on a service origin: "http" becomes "ws", "https" becomes "wss",
// and "/ws" is appended to the path.
QUrl gatewayUrl(const QUrl &origin);

// One realtime connection to the community service for the life of a signed-in workspace.
// Identifies with the session token on every connection, reconnects by itself with a
// growing delay until `close`, hands every inbound event to the owner's callbacks on this
// thread, one frame at a time in arrival order, and sends the owner's operations while the
// connection is open (never queued).
class GatewayClient : public QObject
{
    Q_OBJECT

public:
    enum class State {
        Connecting, // a connection attempt is under way
        Open,       // connected and IDENTIFY sent (the service does not acknowledge it);
                    // operations are sent
        Waiting,    // the last connection closed; a retry is scheduled
        Closed,     // closed by the owner, for good
    };
    Q_ENUM(State)

    struct Options
    {
        QUrl origin = serviceOrigin();
        // Null means the real timer.
        std::unique_ptr<RetryTimer> retryTimer;
        // A service that accepts the connection but never completes the handshake would
        // otherwise hold the client in `Connecting` for ever.
        std::chrono::milliseconds handshakeTimeout{15000};
    };

    static constexpr std::chrono::milliseconds firstRetryDelay{800};
    static constexpr std::chrono::milliseconds maxRetryDelay{8000};

    // Starts the first connection at once.
    GatewayClient(QString token, GatewayHandlers handlers, QObject *parent = nullptr);
    GatewayClient(QString token, GatewayHandlers handlers, Options options,
                  QObject *parent = nullptr);
    ~GatewayClient() override;

    State state() const { return m_state; }
    QUrl url() const { return m_url; }

    // These two report whether the frame went out, so that the owner can fall back to REST.
    bool sendMessage(const QString &roomId, const QString &content);
    bool sendDm(const QString &conversationId, const QString &content);

    void typing(const QString &roomId);
    void voiceJoin(const QString &roomId);
    void voiceLeave();
    void voiceState(bool micOn, bool deafened);
    void voiceMeme(const QString &clipId);

    // Ends the connection with a normal closure; nothing is opened or delivered afterwards.
    void close();

Q_SIGNALS:
    void stateChanged(zarimok::GatewayClient::State state);
    // A READY frame was delivered: the owner's snapshot callbacks have run, so the service's
    // view of this user is fresh from here on. Every connection gets one.
    void readyReceived();

private:
    void connectNow();
    void handleConnected(QWebSocket *socket);
    void handleEnded(QWebSocket *socket);
    void handleText(QWebSocket *socket, const QString &text);
    void dispatchInbox();
    bool send(const QByteArray &frame);
    void setState(State state);
    void releaseSocket();

    const QString m_token;
    // Shared so that a callback which destroys this client does not destroy itself mid-call.
    const std::shared_ptr<const GatewayHandlers> m_handlers;
    const QUrl m_url;
    const std::unique_ptr<RetryTimer> m_retryTimer;
    QTimer m_handshakeTimer;
    QWebSocket *m_socket = nullptr;
    std::chrono::milliseconds m_retryDelay = firstRetryDelay;
    bool m_closedByOwner = false;
    State m_state = State::Connecting;
    // Events that arrived while an earlier one was still being delivered.
    std::deque<GatewayEvent> m_inbox;
    // Texts that repeat from one message frame to the next, held once.
    RecentMessageTexts m_recentTexts;
    bool m_dispatching = false;
};

} // namespace zarimok
