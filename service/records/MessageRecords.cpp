/*
 * Converts messages and direct conversations between JSON values and structs. Message::fromJson
 * and Message::fromDmJson share decodeMessage and differ only in whether the room and author ids
 * are needed. Needed fields go through a FieldReader, whose first failure rejects the record;
 * optional ones are read from its object directly and fall back to a default.
 */
#include "MessageRecords.h"

#include "RecordFields.h"

#include <limits>

namespace zarimok {

using namespace Qt::StringLiterals;

namespace {

// `inRoom` selects the strict reading. The error text starts with "Message" in both cases, so it
// does not tell which reading failed.
std::optional<Message> decodeMessage(const QJsonValue &value, bool inRoom, QString *error)
{
    FieldReader fields(value, "Message"_L1, error);
    Message message;
    fields.id("id"_L1, message.id);
    if (inRoom) {
        fields.id("channelId"_L1, message.channelId);
        fields.id("authorId"_L1, message.authorId);
    } else {
        // These calls cannot fail the record: an id that cannot be used is dropped and the message
        // is kept.
        fields.optionalId("channelId"_L1, message.channelId);
        fields.optionalId("authorId"_L1, message.authorId);
    }
    fields.text("authorUsername"_L1, message.authorUsername);
    fields.text("content"_L1, message.content);
    fields.text("createdAt"_L1, message.createdAt);
    // Absent, null or anything but text: not edited.
    if (const QJsonValue editedAt = fields.object().value("editedAt"_L1); editedAt.isString())
        message.editedAt = editedAt.toString();
    // Tested once, after all the reads; a failure in any needed field discards the partly filled
    // message.
    if (!fields.ok())
        return std::nullopt;
    return message;
}

} // namespace

std::optional<Message> Message::fromJson(const QJsonValue &value, QString *error)
{
    return decodeMessage(value, true, error);
}

std::optional<Message> Message::fromDmJson(const QJsonValue &value, QString *error)
{
    return decodeMessage(value, false, error);
}

QJsonObject Message::toJson() const
{
    QJsonObject object{{u"id"_s, id},
                       {u"authorUsername"_s, authorUsername},
                       {u"content"_s, content},
                       {u"createdAt"_s, createdAt}};
    // Without these two keys the object can be read back by fromDmJson, but fromJson would refuse
    // it.
    if (!channelId.isEmpty())
        object.insert(u"channelId"_s, channelId);
    if (!authorId.isEmpty())
        object.insert(u"authorId"_s, authorId);
    if (!editedAt.isEmpty())
        object.insert(u"editedAt"_s, editedAt);
    return object;
}

std::optional<DmConversation> DmConversation::fromJson(const QJsonValue &value, QString *error)
{
    FieldReader fields(value, "DmConversation"_L1, error);
    DmConversation conversation;
    fields.id("id"_L1, conversation.id);
    fields.id("peerId"_L1, conversation.peerId);
    fields.text("peerUsername"_L1, conversation.peerUsername);
    if (!fields.ok())
        return std::nullopt;
    // Both only drive the conversation list's badge and time: a bad value is no reason to
    // lose the conversation.
    const qint64 unread = fields.object().value("unreadCount"_L1).toInteger(0);
    // Clamped while still 64 bits wide: 5000000000 becomes 2147483647, and a negative count
    // becomes 0.
    conversation.unreadCount =
        unread > 0 ? int(qMin<qint64>(unread, std::numeric_limits<int>::max())) : 0;
    // toString() gives an empty text for null, a missing key or any other type.
    conversation.lastMessageAt = fields.object().value("lastMessageAt"_L1).toString();
    return conversation;
}

QJsonObject DmConversation::toJson() const
{
    QJsonObject json{{u"id"_s, id},
                     {u"peerId"_s, peerId},
                     {u"peerUsername"_s, peerUsername},
                     {u"unreadCount"_s, unreadCount}};
    // Always written, unlike a message's `editedAt`: an empty time goes out as null, which
    // fromJson reads back as empty.
    json.insert(u"lastMessageAt"_s,
                lastMessageAt.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(lastMessageAt));
    return json;
}

} // namespace zarimok
