#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QTcpSocket>
#include <QUrl>

// An HTTP server on loopback that records every request it receives and answers each with a
// scripted reply written byte for byte, so that a test controls status, headers and body
// exactly (an empty 204, a declared charset, an HTML error page).
class RecordingHttpServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct Request
    {
        QByteArray method;
        // The path as it arrived on the wire, percent-encoding intact.
        QByteArray path;
        Headers headers;
        QByteArray body;

        // The first value of a header, by case-insensitive name; null when absent.
        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
    };

    struct Reply
    {
        int status = 200;
        Headers headers;
        QByteArray body;
    };

    explicit RecordingHttpServer(QObject *parent = nullptr);

    // http://127.0.0.1:<port>, or an invalid URL when listening failed.
    QUrl origin() const { return m_origin; }

    // The answer to every following request.
    void setReply(Reply reply) { m_reply = std::move(reply); }
    // While holding, requests are recorded but answered only by releaseHeld().
    void setHolding(bool holding) { m_holding = holding; }
    void releaseHeld();

    const QList<Request> &requests() const { return m_requests; }

Q_SIGNALS:
    void requestReceived();

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &, QTcpSocket *) override {}

private:
    static void write(QTcpSocket *socket, const Reply &reply);

    QUrl m_origin;
    Reply m_reply;
    bool m_holding = false;
    QList<QPair<QPointer<QTcpSocket>, Reply>> m_held;
    QList<Request> m_requests;
};
