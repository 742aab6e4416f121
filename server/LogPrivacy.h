#pragma once

#include <QString>

namespace zarimok::server {

// Keeps secrets out of the log whatever logging rules are set: Qt's own HTTP and WebSocket
// debug output (which prints request headers) stays off, and any line that still carries a
// bearer token or a "token" field has it replaced before it is written.
void installLogPrivacy();

// The line with tokens replaced by "[gizli]".
QString withoutSecrets(const QString &line);

} // namespace zarimok::server
