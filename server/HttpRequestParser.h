#pragma once

#include <QByteArray>
#include <QHash>

namespace zarimok::server {

// One HTTP/1.x request as read from the wire.
struct HttpRequestHead
{
    QByteArray method;
    QByteArray target;                     // as sent, still percent-encoded
    int minorVersion = 1;                  // HTTP/1.0 or HTTP/1.1
    QHash<QByteArray, QByteArray> headers; // names in lower case; repeated names joined by ", "

    QByteArray header(const QByteArray &lowerName) const { return headers.value(lowerName); }
    // Whether the connection ends after this request's answer.
    bool closesConnection() const;
    // "Connection: Upgrade" with "Upgrade: websocket".
    bool isWebSocketUpgrade() const;
};

// Reads requests out of a byte stream without ever holding more than the limits: a head
// above `headMax` or a body above `bodyMax` stops the parse at the first byte that shows it,
// from the declared Content-Length or as chunks arrive.
class HttpRequestParser
{
public:
    enum class State {
        Head,     // waiting for the rest of the request line and headers
        Body,     // the head is complete; waiting for body bytes
        Complete, // head() and body() hold one whole request
        Failed,   // errorStatus() says why; the connection cannot go on
    };

    HttpRequestParser(qsizetype headMax, qsizetype bodyMax);

    // Consumes bytes from the front of `input` until a request is complete or the parse fails.
    State feed(QByteArray &input);
    State state() const { return m_state; }
    bool hasStarted() const { return m_state != State::Head || !m_headBytes.isEmpty(); }
    const HttpRequestHead &head() const { return m_head; }
    const QByteArray &body() const { return m_body; }
    int errorStatus() const { return m_errorStatus; }
    // Ready for the next request on the same connection.
    void reset();

private:
    State fail(int status);
    State parseHead(const QByteArray &text);
    // Moves what the body still lacks out of `input`; true once all of it is there.
    bool takeBodyBytes(QByteArray &input);
    State readFixedBody(QByteArray &input);
    State readChunkedBody(QByteArray &input);

    enum class ChunkStep { Size, Data, DataEnd, Trailer };

    qsizetype m_headMax;
    qsizetype m_bodyMax;
    State m_state = State::Head;
    QByteArray m_headBytes;
    HttpRequestHead m_head;
    QByteArray m_body;
    qsizetype m_bodyLeft = 0;
    bool m_chunked = false;
    ChunkStep m_chunkStep = ChunkStep::Size;
    QByteArray m_chunkLine;
    int m_errorStatus = 0;
};

} // namespace zarimok::server
