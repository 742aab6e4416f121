/*
 * Builds messages directly from JSON bytes, without a document in between. messagesFromJsonBytes
 * walks the array and calls readMessage for each element, passing one cursor and one set of recent
 * texts so that repeated rooms, authors and names share storage. readMessage maps each key to a
 * bit, dispatches on it and checks at the end that the needed bits are set. Input it cannot take
 * gives no value and no error text; the caller must then use the document path.
 */
#include "MessageBytes.h"

namespace zarimok {

namespace {

// One bit per field, so a set of fields fits in an unsigned. Unknown is 0 and so never counts as
// seen or repeated.
enum Field : unsigned {
    Unknown = 0,
    Id = 1,
    ChannelId = 2,
    AuthorId = 4,
    AuthorUsername = 8,
    Content = 16,
    CreatedAt = 32,
    EditedAt = 64,
};

// The room and author ids are left out because a direct message may lack them; readMessage reports
// them through `namesRoom`.
constexpr unsigned neededFields = Id | AuthorUsername | Content | CreatedAt;

Field fieldNamed(QByteArrayView key)
{
    const auto is = [key](const char *name) { return key == QByteArrayView(name); };
    // Switching on the length first leaves at most two names to compare.
    switch (key.size()) {
    case 2:
        return is("id") ? Id : Unknown;
    case 7:
        return is("content") ? Content : Unknown;
    case 8:
        return is("authorId") ? AuthorId : is("editedAt") ? EditedAt : Unknown;
    case 9:
        return is("channelId") ? ChannelId : is("createdAt") ? CreatedAt : Unknown;
    case 14:
        return is("authorUsername") ? AuthorUsername : Unknown;
    default:
        return Unknown;
    }
}

// A field of the room reading that the direct one may lack: a string, or null for none.
bool readRoomField(JsonCursor &json, QString &out, RecentTexts &recent, bool &isText)
{
    if (json.takeNull()) {
        isText = false;
        return true;
    }
    if (json.peek() != '"')
        return json.fail();
    isText = true;
    return json.readString(out, &recent);
}

} // namespace

bool readMessage(JsonCursor &json, RecentMessageTexts &recent, Message &out, bool &namesRoom)
{
    if (!json.take('{'))
        return json.fail();
    unsigned seen = 0;
    // Both stay false when the field is absent or null.
    bool channelText = false;
    bool authorText = false;
    if (!json.take('}')) {
        do {
            QByteArrayView key;
            if (!json.readKey(key))
                return false;
            const Field field = fieldNamed(key);
            // A repeated field: which copy counts is the document reader's to say.
            if (seen & field)
                return json.fail();
            seen |= field;
            bool read = true;
            switch (field) {
            case Id:
                // An identifier sent as a number has no opening quote, so it fails here and is
                // left to the document path.
                read = json.peek() == '"' && json.readString(out.id);
                break;
            case ChannelId:
                read = readRoomField(json, out.channelId, recent.channelId, channelText);
                break;
            case AuthorId:
                read = readRoomField(json, out.authorId, recent.authorId, authorText);
                break;
            case AuthorUsername:
                read = json.peek() == '"' &&
                       json.readString(out.authorUsername, &recent.authorUsername);
                break;
            case Content:
                read = json.peek() == '"' && json.readString(out.content);
                break;
            case CreatedAt:
                read = json.peek() == '"' && json.readString(out.createdAt);
                break;
            case EditedAt:
                // Anything but text means never edited.
                read = json.peek() == '"' ? json.readString(out.editedAt) : json.skipValue();
                break;
            case Unknown:
                read = json.skipValue();
                break;
            }
            // The peek() tests above can give false without failing the cursor, so the failure is
            // recorded here.
            if (!read)
                return json.fail();
        } while (json.take(','));
        if (!json.take('}'))
            return json.fail();
    }
    // With only id and content, `seen` is 1 + 16 = 17 and the mask leaves 17 of the needed 57, so
    // the message fails. An empty object fails here too.
    if ((seen & neededFields) != neededFields)
        return json.fail();
    namesRoom = channelText && authorText;
    return true;
}

std::optional<QList<Message>> messagesFromJsonBytes(QByteArrayView json, MessageShape shape)
{
    JsonCursor cursor(json);
    if (!cursor.take('['))
        return std::nullopt;
    // Lives for one call, so texts are shared within this list only.
    RecentMessageTexts recent;
    QList<Message> messages;
    if (!cursor.take(']')) {
        do {
            Message message;
            bool namesRoom = false;
            // One unusable message gives up the whole list. A null `channelId` passes as Direct
            // but stops a Room list.
            if (!readMessage(cursor, recent, message, namesRoom) ||
                (shape == MessageShape::Room && !namesRoom))
                return std::nullopt;
            messages.append(std::move(message));
        } while (cursor.take(','));
        if (!cursor.take(']'))
            return std::nullopt;
    }
    // Refuses text after the array, such as a second value.
    if (!cursor.atEnd())
        return std::nullopt;
    return messages;
}

} // namespace zarimok
