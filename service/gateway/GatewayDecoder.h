#pragma once

#include "GatewayEvents.h"
#include "MessageBytes.h"

#include <QByteArray>
#include <QJsonObject>

namespace zarimok {

// Turns the text of one inbound frame (UTF-8) into the event it carries. Pure: no sockets,
// no state, safe on any input.
GatewayEvent decodeGatewayFrame(const QByteArray &utf8);
// As above for one frame of a stream: a message's room, author and name that repeat an
// earlier frame's share its text, kept in `recent`.
GatewayEvent decodeGatewayFrame(const QByteArray &utf8, RecentMessageTexts &recent);
GatewayEvent decodeGatewayFrame(const QJsonObject &frame);

// The VoiceState of a voice frame: its `channelId`, `userId` and `username` (empty when
// missing), `micOn` true unless exactly false, `deafened` true only when exactly true.
// Every other field of the frame is ignored.
VoiceState toVoiceState(const QJsonObject &frame);

} // namespace zarimok
