#pragma once

#include "GatewayEvents.h"
#include "MessageBytes.h"

#include <QByteArrayView>
#include <optional>

namespace zarimok {

// A frame that carries one message (MESSAGE_CREATE, DM_CREATE, MESSAGE_UPDATE), read straight
// from its bytes: the event decodeGatewayFrame() makes of it through the document, its repeated
// texts shared through `recent`. No value for any other frame, or when only the document path
// can read this one.
std::optional<GatewayEvent> decodeMessageFrameBytes(QByteArrayView utf8,
                                                    RecentMessageTexts &recent);

} // namespace zarimok
