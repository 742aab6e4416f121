#pragma once

#include <QByteArray>

namespace zarimok::server {

// 32 random bytes in unpadded base64url: what the client keeps and sends.
QByteArray newSessionToken();
// What the service keeps instead of the token itself.
QByteArray sessionTokenDigest(const QByteArray &token);

} // namespace zarimok::server
