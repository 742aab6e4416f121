#pragma once

#include "MessageRecords.h"

#include <QString>

namespace zarimok {

// The name a conversation is shown under: "Sen" for the one with oneself, else the peer's.
QString dmPeerName(const DmConversation &conversation, const QString &userId);

} // namespace zarimok
