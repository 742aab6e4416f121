#pragma once

#include "Records.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace zarimok {

// Why an inbound frame produced no event. Kept apart so that logs and tests can tell a
// malformed frame from one that is merely of no interest to the client.
enum class GatewayDrop {
    NotJson,      // not valid JSON text
    NotObject,    // valid JSON, but not an object
    UnknownOp,    // no `op`, or an operation the client does not handle
    MissingField, // a known operation without a field it needs
};

struct GatewayDropped
{
    GatewayDrop reason;
};

struct ReadyEvent
{
    // Absent when the frame carried no `voiceStates`: the rosters are then left alone.
    std::optional<QList<VoiceState>> voiceStates;
    QStringList onlineUserIds;
};

struct PresenceEvent
{
    QString userId;
    bool online = false;
};

struct MessageEvent
{
    Message message;
};

struct TypingEvent
{
    QString userId;
    QString username;
    QString roomId;
};

struct VoiceJoinEvent
{
    VoiceState state;
};

struct VoiceLeaveEvent
{
    VoiceState state;
};

struct VoiceStateEvent
{
    VoiceState state;
};

struct DmEvent
{
    QString conversationId;
    Message message;
};

struct VoiceMemeEvent
{
    QString clipId;
    QString userId;   // empty when the frame did not say
    QString username; // empty when the frame did not say
};

struct RoomCreateEvent
{
    QString communityId;
    Room room;
};

struct RoomDeleteEvent
{
    QString communityId;
    QString roomId;
};

// MEMBER_JOIN and MEMBER_UPDATE: a member joined the community, or his role changed.
struct MemberJoinEvent
{
    QString communityId;
    Member member;
};

struct MemberUpdateEvent
{
    QString communityId;
    Member member;
};

// The user left the community or was removed from it.
struct MemberLeaveEvent
{
    QString communityId;
    QString userId;
};

struct ChannelDeleteEvent
{
    QString communityId;
};

// An edited message, of a room or (with `conversationId`) of a direct conversation.
struct MessageUpdateEvent
{
    Message message;
    QString conversationId; // empty for a room message
};

// A removed message; exactly one of `roomId` and `conversationId` is set.
struct MessageDeleteEvent
{
    QString messageId;
    QString roomId;
    QString conversationId;
};

struct GatewayErrorEvent
{
    QString text;
};

// One inbound frame, decoded.
using GatewayEvent =
    std::variant<GatewayDropped, ReadyEvent, PresenceEvent, MessageEvent, TypingEvent,
                 VoiceJoinEvent, VoiceLeaveEvent, VoiceStateEvent, DmEvent, VoiceMemeEvent,
                 RoomCreateEvent, RoomDeleteEvent, GatewayErrorEvent, MemberJoinEvent,
                 MemberUpdateEvent, MemberLeaveEvent, ChannelDeleteEvent, MessageUpdateEvent,
                 MessageDeleteEvent>;

} // namespace zarimok
