#pragma once

#include <QByteArray>

// The gateway's wire by hand, for tests that need to do what no well-behaved client does.
namespace zarimok::test {

// A masked client text frame, as RFC 6455 wants them (a zero mask leaves the payload as is).
QByteArray clientTextFrame(const QByteArray &payload);
// The client's half of the closing handshake.
QByteArray clientCloseFrame();
// A WebSocket upgrade request for the gateway.
QByteArray gatewayHandshake();

} // namespace zarimok::test
