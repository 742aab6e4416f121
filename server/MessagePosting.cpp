/*
 * Decides whether a message may be posted, stores it and announces it, for rooms and for direct
 * messages. Both posting functions run their checks one after another and return the first
 * refusal, so nothing is stored or emitted until the last check passes. Access comes first and
 * yields the room or conversation record that the later steps use.
 */
#include "MessagePosting.h"

#include "Access.h"
#include "ErrorTexts.h"
#include "ServiceContext.h"
#include "Validation.h"

namespace zarimok::server {

std::optional<Refusal> contentRefusal(const ReadContent &content)
{
    // A transport's own refusal passes through unchanged. Past this point the variant must hold
    // text.
    if (const Refusal *unreadable = std::get_if<Refusal>(&content))
        return *unreadable;
    const QString &text = std::get<QString>(content);
    if (isBlank(text))
        return Refusal{400, errors::blankMessage()};
    if (hasControlCharacter(text))
        return Refusal{400, errors::controlCharacterInMessage()};
    if (characterCount(text) > limits::messageMax)
        return Refusal{400, errors::messageTooLong()};
    return std::nullopt;
}

namespace {

// Taken last, so a refused message costs the author nothing.
std::optional<Refusal> budgetRefusal(ServiceContext &context, const User &author)
{
    // The bucket is keyed by account id alone, so room and direct messages draw on the same
    // budget.
    if (!context.messagesByAccount.take(author.id))
        return Refusal{429, errors::tooManyRequests()};
    return std::nullopt;
}

} // namespace

Allowed<Message> postRoomMessage(ServiceContext &context, const User &author, const QString &roomId,
                                 const ReadContent &content)
{
    const Allowed<RoomAccess> access = checkRoomAccess(context.channels, roomId, author.id);
    if (const Refusal *refusal = std::get_if<Refusal>(&access))
        return *refusal;
    // This refers into the local variant above, which must stay alive until the event has been
    // emitted.
    const RoomRef &room = std::get<RoomAccess>(access).room;
    if (std::optional<Refusal> refusal = contentRefusal(content))
        return *refusal;
    if (room.isVoice())
        return Refusal{400, errors::notATextRoom()};
    if (std::optional<Refusal> refusal = budgetRefusal(context, author))
        return *refusal;
    // The text can be taken without another test, because contentRefusal has already returned for
    // a variant that holds a Refusal.
    const Message message = context.messages.add(room.id, author, std::get<QString>(content));
    // Emitted after the insert, so that listeners get the message with its final id and time.
    Q_EMIT context.events->messageCreated(message, room.channelId);
    return message;
}

Allowed<Message> postDirectMessage(ServiceContext &context, const User &author,
                                   const QString &conversationId, const ReadContent &content)
{
    const Allowed<DmStore::Participants> access =
        checkConversationAccess(context.dms, conversationId, author.id);
    if (const Refusal *refusal = std::get_if<Refusal>(&access))
        return *refusal;
    const DmStore::Participants &conversation = std::get<DmStore::Participants>(access);
    if (std::optional<Refusal> refusal = contentRefusal(content))
        return *refusal;
    if (std::optional<Refusal> refusal = budgetRefusal(context, author))
        return *refusal;
    const Message message = context.dms.add(conversation.id, author, std::get<QString>(content));
    // Both participants are named, the author included, since the event carries no other list of
    // recipients.
    Q_EMIT context.events->dmCreated(conversation.id, {conversation.userA, conversation.userB},
                                     message);
    return message;
}

} // namespace zarimok::server
