/*
 * A message frame is scanned once with a JsonCursor, its fields gathered in a MessageFrame, and
 * the event built after the closing brace. Anything unusual yields no value rather than a drop,
 * which sends the caller to the document path, so giving up here costs time but loses no frame.
 */
#include "GatewayMessageFrames.h"

namespace zarimok {

namespace {

enum class MessageOp { Other, Create, Direct, Update };

MessageOp messageOpNamed(QByteArrayView op)
{
    if (op == QByteArrayView("MESSAGE_CREATE"))
        return MessageOp::Create;
    if (op == QByteArrayView("DM_CREATE"))
        return MessageOp::Direct;
    if (op == QByteArrayView("MESSAGE_UPDATE"))
        return MessageOp::Update;
    return MessageOp::Other;
}

// What one frame's fields held, each at most once.
struct MessageFrame
{
    MessageOp op = MessageOp::Other;
    bool hasOp = false;
    Message message;
    bool hasMessage = false;
    bool namesRoom = false;
    QString conversationId;
    bool hasConversation = false;
};

// Returning false ends the scan of the whole frame.
bool readField(JsonCursor &json, QByteArrayView key, RecentMessageTexts &recent,
               MessageFrame &frame)
{
    if (key == QByteArrayView("op")) {
        QByteArrayView op;
        // A repeated `op` is left to the document path, as are repeated `message` and
        // `conversationId` keys, so that its choice between duplicates holds.
        if (frame.hasOp || json.peek() != '"' || !json.readPlainString(op))
            return json.fail();
        frame.hasOp = true;
        frame.op = messageOpNamed(op);
        // Every other op is the document path's.
        return frame.op != MessageOp::Other || json.fail();
    }
    if (key == QByteArrayView("message")) {
        if (frame.hasMessage)
            return json.fail();
        frame.hasMessage = true;
        return readMessage(json, recent, frame.message, frame.namesRoom);
    }
    if (key == QByteArrayView("conversationId")) {
        if (frame.hasConversation)
            return json.fail();
        frame.hasConversation = true;
        // Null counts as seen but leaves the id empty, just like a missing field.
        if (json.takeNull())
            return true;
        // An id that is not a string, such as 42, is left for idFromJson to judge.
        if (json.peek() != '"')
            return json.fail();
        return json.readString(frame.conversationId);
    }
    return json.skipValue();
}

} // namespace

std::optional<GatewayEvent> decodeMessageFrameBytes(QByteArrayView utf8, RecentMessageTexts &recent)
{
    JsonCursor json(utf8);
    if (!json.take('{'))
        return std::nullopt;
    MessageFrame frame;
    if (json.take('}'))
        return std::nullopt;
    do {
        QByteArrayView key;
        if (!json.readKey(key) || !readField(json, key, recent, frame))
            return std::nullopt;
    } while (json.take(','));
    if (!json.take('}') || !json.atEnd() || !frame.hasMessage)
        return std::nullopt;
    // Fields may come in any order, so what each op requires can be checked only once all are
    // read.
    switch (frame.op) {
    case MessageOp::Create:
        if (!frame.namesRoom)
            return std::nullopt;
        return MessageEvent{std::move(frame.message)};
    case MessageOp::Direct:
        if (frame.conversationId.isEmpty())
            return std::nullopt;
        return DmEvent{std::move(frame.conversationId), std::move(frame.message)};
    case MessageOp::Update:
        return MessageUpdateEvent{std::move(frame.message), std::move(frame.conversationId)};
    case MessageOp::Other:
        break;
    }
    return std::nullopt;
}

} // namespace zarimok
