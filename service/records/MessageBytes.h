#pragma once

#include "JsonCursor.h"
#include "MessageRecords.h"

#include <QByteArrayView>
#include <QList>
#include <optional>

namespace zarimok {

// The two readings of a message: Message::fromJson (a room's) and Message::fromDmJson.
enum class MessageShape { Room, Direct };

// The fields that repeat from one message to the next in a page or a stream of arrivals.
struct RecentMessageTexts
{
    RecentTexts channelId;
    RecentTexts authorId;
    RecentTexts authorUsername;
};

// Reads the message object at the cursor, straight from its bytes, into `out` as the Direct
// reading would; `namesRoom` tells whether the Room reading would take it too (its
// `channelId` and `authorId` are strings). False, with the cursor failed, for anything the
// document path is needed for: a needed field missing or of another type, an identifier
// written as a number, a field given twice.
bool readMessage(JsonCursor &json, RecentMessageTexts &recent, Message &out, bool &namesRoom);

// A reply that is a JSON array of messages, read straight from its bytes: the same list as
// the document path gives, each repeated room, author and name held once. No value when the
// document path must read it (any failure above, or text that is not exactly one array).
std::optional<QList<Message>> messagesFromJsonBytes(QByteArrayView json, MessageShape shape);

} // namespace zarimok
