/*
 * Builds by hand the bytes a WebSocket client sends, ready to be written to a plain socket.
 */
#include "RawGateway.h"

#include <QString>

namespace zarimok::test {

QByteArray clientTextFrame(const QByteArray &payload)
{
    QByteArray frame("\x81", 1);
    if (payload.size() < 126) {
        frame += char(0x80 | payload.size());
    } else {
        // Longer payloads carry 126 and a big-endian 16-bit length: 200 bytes give FE 00 C8.
        frame += char(0x80 | 126);
        frame += char(payload.size() >> 8);
        frame += char(payload.size() & 0xff);
    }
    return frame + QByteArray(4, '\0') + payload;
}

QByteArray clientCloseFrame()
{
    return QByteArray("\x88\x80", 2) + QByteArray(4, '\0');
}

QByteArray gatewayHandshake()
{
    return "GET /ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
           "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

} // namespace zarimok::test
