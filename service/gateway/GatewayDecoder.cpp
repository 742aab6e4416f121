/*
 * Decoding turns one frame into exactly one GatewayEvent, with GatewayDropped standing for a frame
 * that carries none. Bytes go first to decodeMessageFrameBytes; when that has no value, the text
 * is parsed as a document and the object overload picks a decoder by `op`. Required fields are
 * read through the present... helpers, which refuse an empty value, and a missing one ends in
 * missingField(). The optional... helpers turn an absent field into an empty string instead. What
 * is kept between frames lives in the caller's `recent`, which the document path does not touch.
 */
#include "GatewayDecoder.h"

#include "GatewayMessageFrames.h"
#include "RecordFields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace zarimok {

using namespace Qt::StringLiterals;

namespace {

// A field is present when it is neither missing nor null and, for text, not empty.
std::optional<QString> presentText(const QJsonObject &frame, QLatin1StringView name)
{
    // A missing key reads as an undefined value, so this one test covers missing, null and wrongly
    // typed fields alike.
    const QJsonValue value = frame.value(name);
    if (!value.isString())
        return std::nullopt;
    QString text = value.toString();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Which JSON values count as an id is up to idFromJson; an empty id is refused here as well, so a
// caller that gets a value can use it without a further check.
std::optional<QString> presentId(const QJsonObject &frame, QLatin1StringView name)
{
    std::optional<QString> id = idFromJson(frame.value(name));
    if (!id || id->isEmpty())
        return std::nullopt;
    return id;
}

// Text that may be left out: anything but a string reads as empty.
QString optionalText(const QJsonObject &frame, QLatin1StringView name)
{
    return frame.value(name).toString();
}

// Empty stands for "no id", so callers that care must test isEmpty(), as decodeMessageDelete and
// decodeVoice do.
QString optionalId(const QJsonObject &frame, QLatin1StringView name)
{
    return idFromJson(frame.value(name)).value_or(QString());
}

GatewayEvent missingField()
{
    return GatewayDropped{GatewayDrop::MissingField};
}

GatewayEvent decodeReady(const QJsonObject &frame)
{
    ReadyEvent ready;
    // A snapshot of the wrong type is treated as absent: clearing every roster on a
    // malformed frame would lose state that the next frame cannot restore.
    const QJsonValue voiceStates = frame.value("voiceStates"_L1);
    // An empty array still sets the optional: `[]` reaches the owner as a snapshot with nobody in
    // voice, while a missing field leaves the rosters as they were.
    if (voiceStates.isArray()) {
        QList<VoiceState> states;
        const QJsonArray array = voiceStates.toArray();
        states.reserve(array.size());
        // Snapshot entries need not name their room or user; only non-objects are skipped.
        for (const QJsonValue &element : array) {
            if (std::optional<VoiceState> state = VoiceState::fromSnapshotJson(element))
                states.append(std::move(*state));
        }
        ready.voiceStates = std::move(states);
    }
    const QJsonValue online = frame.value("onlineUserIds"_L1);
    if (online.isArray()) {
        const QJsonArray array = online.toArray();
        ready.onlineUserIds.reserve(array.size());
        for (const QJsonValue &element : array) {
            std::optional<QString> id = idFromJson(element);
            // An entry without a usable id is skipped by itself; the others keep their order, and
            // duplicates are not removed.
            if (id && !id->isEmpty())
                ready.onlineUserIds.append(std::move(*id));
        }
    }
    return ready;
}

// PRESENCE_JOIN and PRESENCE_LEAVE share this decoder; `online` comes from the op, not from a
// field of the frame.
GatewayEvent decodePresence(const QJsonObject &frame, bool online)
{
    std::optional<QString> userId = presentId(frame, "userId"_L1);
    if (!userId)
        return missingField();
    return PresenceEvent{std::move(*userId), online};
}

GatewayEvent decodeMessage(const QJsonObject &frame)
{
    std::optional<Message> message = Message::fromJson(frame.value("message"_L1));
    if (!message)
        return missingField();
    return MessageEvent{std::move(*message)};
}

GatewayEvent decodeMessageUpdate(const QJsonObject &frame)
{
    // Read like a direct message: one of those names no room.
    std::optional<Message> message = Message::fromDmJson(frame.value("message"_L1));
    if (!message)
        return missingField();
    // A missing `conversationId` is no reason to drop the frame: left empty, it marks the edit as
    // one of a room message.
    return MessageUpdateEvent{std::move(*message), optionalId(frame, "conversationId"_L1)};
}

GatewayEvent decodeMessageDelete(const QJsonObject &frame)
{
    std::optional<QString> messageId = presentId(frame, "id"_L1);
    QString roomId = optionalId(frame, "channelId"_L1);
    QString conversationId = optionalId(frame, "conversationId"_L1);
    // The two emptiness tests are equal when both ids are missing (true == true) and when both are
    // given (false == false), and either case is dropped. With `channelId` "7" alone they differ
    // (false == true), so the frame passes and the event names exactly one place.
    if (!messageId || roomId.isEmpty() == conversationId.isEmpty())
        return missingField();
    return MessageDeleteEvent{std::move(*messageId), std::move(roomId), std::move(conversationId)};
}

GatewayEvent decodeTyping(const QJsonObject &frame)
{
    std::optional<QString> userId = presentId(frame, "userId"_L1);
    std::optional<QString> username = presentText(frame, "username"_L1);
    std::optional<QString> roomId = presentId(frame, "channelId"_L1);
    if (!userId || !username || !roomId)
        return missingField();
    return TypingEvent{std::move(*userId), std::move(*username), std::move(*roomId)};
}

// The three voice ops carry the same fields, so the template argument merely picks the event type.
// Event must be an aggregate whose first member is a VoiceState.
template <typename Event> GatewayEvent decodeVoice(const QJsonObject &frame)
{
    // toVoiceState leaves a text empty when it is missing, null or not text, so an empty
    // one is exactly a field that is not present.
    VoiceState state = toVoiceState(frame);
    if (state.channelId.isEmpty() || state.userId.isEmpty() || state.username.isEmpty())
        return missingField();
    return Event{std::move(state)};
}

GatewayEvent decodeDm(const QJsonObject &frame)
{
    std::optional<QString> conversationId = presentId(frame, "conversationId"_L1);
    std::optional<Message> message = Message::fromDmJson(frame.value("message"_L1));
    if (!conversationId || !message)
        return missingField();
    return DmEvent{std::move(*conversationId), std::move(*message)};
}

// The clip id travels in `content` and is read as text, so a number there counts as missing. The
// sender's id and name are optional and stay empty when the frame leaves them out.
GatewayEvent decodeMeme(const QJsonObject &frame)
{
    std::optional<QString> clipId = presentText(frame, "content"_L1);
    if (!clipId)
        return missingField();
    return VoiceMemeEvent{std::move(*clipId), optionalId(frame, "userId"_L1),
                          optionalText(frame, "username"_L1)};
}

// In the room, member and CHANNEL_DELETE frames `channelId` names the community, whereas in typing
// and message deletion frames it names the room.
GatewayEvent decodeRoomCreate(const QJsonObject &frame)
{
    std::optional<QString> communityId = presentId(frame, "channelId"_L1);
    std::optional<Room> room = Room::fromJson(frame.value("room"_L1));
    if (!communityId || !room)
        return missingField();
    return RoomCreateEvent{std::move(*communityId), std::move(*room)};
}

GatewayEvent decodeRoomDelete(const QJsonObject &frame)
{
    std::optional<QString> communityId = presentId(frame, "channelId"_L1);
    // Only the deleted room's id is read; the rest of the record may be anything.
    std::optional<QString> roomId = presentId(frame.value("room"_L1).toObject(), "id"_L1);
    // When `room` is missing or not an object, toObject() gives an empty object, so its id is
    // absent and the frame is dropped here.
    if (!communityId || !roomId)
        return missingField();
    return RoomDeleteEvent{std::move(*communityId), std::move(*roomId)};
}

// Serves joins and updates alike. Event must be an aggregate of the community id and then the
// member, in that order, because it is filled by position.
template <typename Event> GatewayEvent decodeMember(const QJsonObject &frame)
{
    std::optional<QString> communityId = presentId(frame, "channelId"_L1);
    std::optional<Member> member = Member::fromJson(frame.value("member"_L1));
    // A parsed member may not be taken as proof of an id, so an empty one is refused separately.
    if (!communityId || !member || member->id.isEmpty())
        return missingField();
    return Event{std::move(*communityId), std::move(*member)};
}

GatewayEvent decodeMemberLeave(const QJsonObject &frame)
{
    std::optional<QString> communityId = presentId(frame, "channelId"_L1);
    std::optional<QString> userId = presentId(frame, "userId"_L1);
    if (!communityId || !userId)
        return missingField();
    return MemberLeaveEvent{std::move(*communityId), std::move(*userId)};
}

GatewayEvent decodeChannelDelete(const QJsonObject &frame)
{
    std::optional<QString> communityId = presentId(frame, "channelId"_L1);
    if (!communityId)
        return missingField();
    return ChannelDeleteEvent{std::move(*communityId)};
}

GatewayEvent decodeError(const QJsonObject &frame)
{
    std::optional<QString> text = presentText(frame, "error"_L1);
    if (!text)
        return missingField();
    return GatewayErrorEvent{std::move(*text)};
}

} // namespace

// This cannot fail: absent texts become empty, and rejecting such a state is left to the caller,
// as in decodeVoice.
VoiceState toVoiceState(const QJsonObject &frame)
{
    VoiceState state;
    state.channelId = optionalId(frame, "channelId"_L1);
    state.userId = optionalId(frame, "userId"_L1);
    state.username = optionalText(frame, "username"_L1);
    // QJsonValue compares type as well as value, so only the exact boolean changes either default.
    // An empty object gives micOn true and deafened false; `"micOn": 0` still means on, and
    // `"deafened": 1` still means not deafened.
    state.micOn = frame.value("micOn"_L1) != QJsonValue(false);
    state.deafened = frame.value("deafened"_L1) == QJsonValue(true);
    return state;
}

GatewayEvent decodeGatewayFrame(const QJsonObject &frame)
{
    const QJsonValue opValue = frame.value("op"_L1);
    if (!opValue.isString())
        return GatewayDropped{GatewayDrop::UnknownOp};
    const QString op = opValue.toString();

    // Names are matched exactly, case included, and no two are the same, so the order of these
    // tests affects cost but not the result. A new op needs a branch here, a decoder, a
    // GatewayEvent alternative and a case in deliverGatewayEvent.
    if (op == "MESSAGE_CREATE"_L1)
        return decodeMessage(frame);
    if (op == "TYPING_START"_L1)
        return decodeTyping(frame);
    if (op == "VOICE_STATE"_L1)
        return decodeVoice<VoiceStateEvent>(frame);
    if (op == "PRESENCE_JOIN"_L1)
        return decodePresence(frame, true);
    if (op == "PRESENCE_LEAVE"_L1)
        return decodePresence(frame, false);
    if (op == "VOICE_JOIN"_L1)
        return decodeVoice<VoiceJoinEvent>(frame);
    if (op == "VOICE_LEAVE"_L1)
        return decodeVoice<VoiceLeaveEvent>(frame);
    if (op == "DM_CREATE"_L1)
        return decodeDm(frame);
    if (op == "VOICE_MEME"_L1)
        return decodeMeme(frame);
    if (op == "READY"_L1)
        return decodeReady(frame);
    if (op == "ROOM_CREATE"_L1)
        return decodeRoomCreate(frame);
    if (op == "ROOM_DELETE"_L1)
        return decodeRoomDelete(frame);
    if (op == "MESSAGE_UPDATE"_L1)
        return decodeMessageUpdate(frame);
    if (op == "MESSAGE_DELETE"_L1)
        return decodeMessageDelete(frame);
    if (op == "ERROR"_L1)
        return decodeError(frame);
    if (op == "MEMBER_JOIN"_L1)
        return decodeMember<MemberJoinEvent>(frame);
    if (op == "MEMBER_UPDATE"_L1)
        return decodeMember<MemberUpdateEvent>(frame);
    if (op == "MEMBER_LEAVE"_L1)
        return decodeMemberLeave(frame);
    if (op == "CHANNEL_DELETE"_L1)
        return decodeChannelDelete(frame);
    return GatewayDropped{GatewayDrop::UnknownOp};
}

GatewayEvent decodeGatewayFrame(const QByteArray &utf8)
{
    // A fresh store for each call: nothing is shared with other frames. A stream of frames should
    // use the overload that takes `recent`.
    RecentMessageTexts recent;
    return decodeGatewayFrame(utf8, recent);
}

GatewayEvent decodeGatewayFrame(const QByteArray &utf8, RecentMessageTexts &recent)
{
    // Messages are most of the traffic: read without building a document when they can be.
    if (std::optional<GatewayEvent> message = decodeMessageFrameBytes(utf8, recent))
        return std::move(*message);
    // This point is reached by non-message frames and by message frames the byte reader gave up
    // on, broken ones included. No value from the byte reader is therefore not an error; the
    // reason for a drop is settled from here on.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    if (error.error != QJsonParseError::NoError)
        return GatewayDropped{GatewayDrop::NotJson};
    // Valid JSON such as `[]` parses without error but has no `op` to look up, so it gets its own
    // reason.
    if (!document.isObject())
        return GatewayDropped{GatewayDrop::NotObject};
    return decodeGatewayFrame(document.object());
}

} // namespace zarimok
